#include "output/jq_filter.h"

#include <stdlib.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "output/jq_input.h"
#include "output/jq_lib.h"
#include "output/jq_source.h"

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

// The library sources $HOME/.jq into every program it compiles (and aborts when that file
// imports a module): a program is what the flag holds and nothing else, so HOME is unset
// while it compiles.
class WithoutHome {
 public:
  WithoutHome() {
    if (const char* home = getenv("HOME")) {
      saved_ = home;
      unsetenv("HOME");
    }
  }
  ~WithoutHome() {
    if (saved_) setenv("HOME", saved_->c_str(), 1);
  }
  WithoutHome(const WithoutHome&) = delete;
  WithoutHome& operator=(const WithoutHome&) = delete;

 private:
  std::optional<std::string> saved_;
};

// halt_error's exit code; one no int holds reads as halt_error's own default.
int exitCode(double code) {
  return code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max() ? static_cast<int>(code)
                                                                                            : 5;
}

base::Error tooDeep() {
  return base::Error::New("jq: a result nests deeper than " + std::to_string(base::kMaxJsonDepth) + " levels");
}

}  // namespace

struct JqProgram::State {
  const JqApi* api = nullptr;
  jq_state* jq = nullptr;
  std::vector<std::string> messages;
  std::ostream* debug = nullptr;  // while a run goes on

  ~State() {
    if (jq != nullptr) api->teardown(&jq);
  }

  static void collect(void* data, jv msg) {
    auto* self = static_cast<State*>(data);
    self->messages.push_back(messageText(*self->api, msg));
  }

  // For `inputs`: the values of the body are the program's inputs one at a time, not a
  // stream it reads from.
  static jv noInput(jq_state*, void* data) { return static_cast<State*>(data)->api->invalid(); }

  // The value `debug` shows, a string included, as JSON.
  static void showDebug(void* data, jv msg) {
    auto* self = static_cast<State*>(data);
    const std::string text = takeString(*self->api, self->api->dump_string(msg, 0));
    if (self->debug != nullptr) *self->debug << "jq debug: " << base::EscapeControls(text) << '\n' << std::flush;
  }

  // How a halted run ended: halt_error's code and the text of its input.
  base::Result<JqExit> halted(Converter& converter) const {
    JqExit exit;
    const jv code = api->get_exit_code(jq);
    if (api->get_kind(code) == JV_KIND_NUMBER) exit.code = exitCode(api->number_value(code));
    api->free(code);
    const jv message = api->get_error_message(jq);
    switch (api->get_kind(message)) {
      case JV_KIND_INVALID:
        api->free(message);
        break;
      case JV_KIND_STRING:
        exit.message = takeString(*api, message);
        break;
      default: {
        const json value = converter.Convert(message, 0);
        if (converter.TooDeep()) return base::Fail(tooDeep());
        exit.message = base::WriteJsonCompact(value) + "\n";
      }
    }
    return exit;
  }
};

JqProgram::JqProgram(std::unique_ptr<State> state) : state_(std::move(state)) {}
JqProgram::JqProgram(JqProgram&&) noexcept = default;
JqProgram& JqProgram::operator=(JqProgram&&) noexcept = default;
JqProgram::~JqProgram() = default;

base::Result<JqProgram> JqProgram::Compile(const std::string& program) {
  auto source = JqSource(program);
  if (!source) return base::Fail(source.error());
  auto api = LoadJq();
  if (!api) return base::Fail(api.error());
  auto state = std::make_unique<State>();
  state->api = *api;
  state->jq = state->api->init();
  if (state->jq == nullptr) return base::Fail("jq: cannot start the library");
  // Without callbacks of our own the library prints its messages itself, and `inputs` and
  // `debug` call through a null pointer.
  state->api->set_error_cb(state->jq, &State::collect, state.get());
  state->api->set_input_cb(state->jq, &State::noInput, state.get());
  state->api->set_debug_cb(state->jq, &State::showDebug, state.get());
  bool compiled = false;
  {
    const WithoutHome without_home;
    compiled = state->api->compile(state->jq, source->c_str()) != 0;
  }
  if (!compiled) return base::Fail("jq: " + JqCompileMessage(state->messages));
  state->messages.clear();
  return JqProgram(std::move(state));
}

base::Result<JqExit> JqProgram::Run(std::string_view body, std::ostream& debug, const JqResultFn& on_result) {
  const JqApi& api = *state_->api;
  const JqInput input = ScanJqInput(body);
  const std::string_view text = input.repaired ? std::string_view(*input.repaired) : body;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return base::Fail("jq: the response is too large for the library (" + std::to_string(text.size()) +
                      " bytes, at most " + std::to_string(std::numeric_limits<int>::max()) + ")");
  }
  jv_parser* parser = api.parser_new(0);
  struct RunScope {
    const JqApi& api;
    jv_parser* parser;
    State& state;
    ~RunScope() {
      api.parser_free(parser);
      state.debug = nullptr;
    }
  } scope{api, parser, *state_};
  state_->debug = &debug;
  api.parser_set_buf(parser, text.data(), static_cast<int>(text.size()), 0);

  Converter converter(api, input.wide);
  for (;;) {
    jv value = api.parser_next(parser);
    if (api.get_kind(value) == JV_KIND_INVALID) {
      // The end of the text, or what the parser refused.
      if (api.invalid_has_msg(api.copy(value))) {
        return base::Fail("jq: cannot read the response: " + messageText(api, api.invalid_get_msg(value)));
      }
      api.free(value);
      return JqExit{};
    }
    api.start(state_->jq, value, 0);
    jv result;
    while (api.get_kind(result = api.next(state_->jq)) != JV_KIND_INVALID) {
      json converted = converter.Convert(result, 0);
      if (converter.TooDeep()) return base::Fail(tooDeep());
      QUARN_TRY(on_result(std::move(converted)));
    }
    if (api.invalid_has_msg(api.copy(result))) {
      return base::Fail("jq: " + messageText(api, api.invalid_get_msg(result)));
    }
    api.free(result);
    if (api.halted(state_->jq)) return state_->halted(converter);
  }
}

}  // namespace quarn::output
