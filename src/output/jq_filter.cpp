#include "output/jq_filter.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/json.h"
#include "output/jq_input.h"
#include "output/jq_lib.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// The bytes of a string value (NULs included); consumes `s`.
std::string takeString(const JqApi& api, jv s) {
  std::string text(api.string_value(s), static_cast<std::size_t>(api.string_length_bytes(api.copy(s))));
  api.free(s);
  return text;
}

// The text of a message the library hands over: a string, or any other value as compact
// JSON; consumes `msg`.
std::string messageText(const JqApi& api, jv msg) {
  return takeString(api, api.get_kind(msg) == JV_KIND_STRING ? msg : api.dump_string(msg, 0));
}

std::string trimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// The library reports each compile error as "jq: error: ..." followed by the program's line,
// then a count ("jq: 1 compile error") that adds nothing.
std::string compileMessage(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& m : messages) {
    if (m.starts_with("jq: ") && (m.ends_with(" compile error") || m.ends_with(" compile errors"))) continue;
    std::string_view text = m;
    if (text.starts_with("jq: error: ")) text.remove_prefix(11);
    if (!out.empty()) out += '\n';
    out += trimEnd(std::string(text));
  }
  return out.empty() ? "the program does not compile" : out;
}

// Turns the library's values into ours, putting back the digits of wide integer literals.
class Converter {
 public:
  Converter(const JqApi& api, const WideIntegers& wide) : api_(api), wide_(wide) {}

  bool TooDeep() const { return too_deep_; }

  // Consumes `v`.
  json Convert(jv v, int depth) {
    switch (api_.get_kind(v)) {
      case JV_KIND_NULL:
        return nullptr;
      case JV_KIND_FALSE:
        return false;
      case JV_KIND_TRUE:
        return true;
      case JV_KIND_NUMBER:
        return number(api_.number_value(v));
      case JV_KIND_STRING:
        return takeString(api_, v);
      case JV_KIND_ARRAY:
        return container(v, depth, [&](json& out) {
          const int n = api_.array_length(api_.copy(v));
          out = json::array();
          out.get_ref<json::array_t&>().reserve(static_cast<std::size_t>(n));
          for (int i = 0; i < n; ++i) out.push_back(Convert(api_.array_get(api_.copy(v), i), depth + 1));
        });
      case JV_KIND_OBJECT:
        return container(v, depth, [&](json& out) {
          out = json::object();
          for (int it = api_.object_iter(v); api_.object_iter_valid(v, it); it = api_.object_iter_next(v, it)) {
            std::string key = takeString(api_, api_.object_iter_key(v, it));
            out[std::move(key)] = Convert(api_.object_iter_value(v, it), depth + 1);
          }
        });
      default:
        api_.free(v);
        return nullptr;
    }
  }

 private:
  template <class Fill>
  json container(jv v, int depth, Fill fill) {
    json out;
    // The writers recurse, and rely on ParseJson's bound.
    if (depth >= base::kMaxJsonDepth) {
      too_deep_ = true;
    } else {
      fill(out);
    }
    api_.free(v);
    return out;
  }

  json number(double x) const {
    if (std::fabs(x) >= 0x1p53) {
      if (const auto literal = wide_.Find(x)) return base::JsonInteger(*literal);
    }
    return x;
  }

  const JqApi& api_;
  const WideIntegers& wide_;
  bool too_deep_ = false;
};

}  // namespace

struct JqProgram::State {
  const JqApi* api = nullptr;
  jq_state* jq = nullptr;
  std::vector<std::string> messages;

  ~State() {
    if (jq != nullptr) api->teardown(&jq);
  }

  static void collect(void* data, jv msg) {
    auto* self = static_cast<State*>(data);
    self->messages.push_back(messageText(*self->api, msg));
  }
};

JqProgram::JqProgram(std::unique_ptr<State> state) : state_(std::move(state)) {}
JqProgram::JqProgram(JqProgram&&) noexcept = default;
JqProgram& JqProgram::operator=(JqProgram&&) noexcept = default;
JqProgram::~JqProgram() = default;

base::Result<JqProgram> JqProgram::Compile(const std::string& program) {
  auto api = LoadJq();
  if (!api) return base::Fail(api.error());
  auto state = std::make_unique<State>();
  state->api = *api;
  state->jq = state->api->init();
  if (state->jq == nullptr) return base::Fail("jq: cannot start the library");
  // Without a callback of our own the library prints its messages itself.
  state->api->set_error_cb(state->jq, &State::collect, state.get());
  if (!state->api->compile(state->jq, program.c_str())) return base::Fail("jq: " + compileMessage(state->messages));
  state->messages.clear();
  return JqProgram(std::move(state));
}

base::Result<std::vector<json>> JqProgram::Run(std::string_view body) {
  const JqApi& api = *state_->api;
  const JqInput input = ScanJqInput(body);
  const std::string_view text = input.repaired ? std::string_view(*input.repaired) : body;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return base::Fail("jq: the response is too large for the library (" + std::to_string(text.size()) +
                      " bytes, at most " + std::to_string(std::numeric_limits<int>::max()) + ")");
  }
  jv_parser* parser = api.parser_new(0);
  struct FreeParser {
    const JqApi& api;
    jv_parser* parser;
    ~FreeParser() { api.parser_free(parser); }
  } free_parser{api, parser};
  api.parser_set_buf(parser, text.data(), static_cast<int>(text.size()), 0);

  Converter converter(api, input.wide);
  std::vector<json> results;
  for (;;) {
    jv value = api.parser_next(parser);
    if (api.get_kind(value) == JV_KIND_INVALID) {
      // The end of the text, or what the parser refused.
      if (api.invalid_has_msg(api.copy(value))) {
        return base::Fail("jq: cannot read the response: " + messageText(api, api.invalid_get_msg(value)));
      }
      api.free(value);
      return results;
    }
    api.start(state_->jq, value, 0);
    jv result;
    while (api.get_kind(result = api.next(state_->jq)) != JV_KIND_INVALID) {
      results.push_back(converter.Convert(result, 0));
      if (converter.TooDeep()) {
        return base::Fail("jq: a result nests deeper than " + std::to_string(base::kMaxJsonDepth) + " levels");
      }
    }
    if (api.invalid_has_msg(api.copy(result))) {
      return base::Fail("jq: " + messageText(api, api.invalid_get_msg(result)));
    }
    api.free(result);
    if (api.halted(state_->jq)) {
      jv message = api.get_error_message(state_->jq);
      if (api.get_kind(message) == JV_KIND_INVALID) {
        api.free(message);
        return results;
      }
      return base::Fail("jq: " + trimEnd(messageText(api, message)));
    }
  }
}

}  // namespace quarn::output
