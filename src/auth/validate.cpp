#include "auth/validate.h"

#include <charconv>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "base/value_path.h"
#include "http/client.h"

namespace quarn::auth {
namespace {

using nlohmann::json;

// Builds a document whose numbers are strings holding the digits as they were written,
// the way a decoder that keeps number literals would.
class literalBuilder {
 public:
  explicit literalBuilder(json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(std::to_string(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(std::to_string(v)); }
  bool number_float(json::number_float_t, const std::string& literal) { return put(literal); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(json::binary_t&) { return false; }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string_view text = e.what();
    if (auto tag_end = text.find("] "); text.starts_with('[') && tag_end != std::string_view::npos) {
      text.remove_prefix(tag_end + 2);
    }
    error_ = std::string(text);
    return false;
  }

  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  json* place(json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  json& root_;
  std::vector<json*> open_;
  std::string key_;
  std::string error_;
};

// Parses the first value of `text`; with `strict`, nothing but white space may follow.
bool parseLiteral(std::string_view text, bool strict, json& out, std::string& error) {
  literalBuilder builder(out);
  bool ok = json::sax_parse(text, &builder, json::input_format_t::json, strict);
  error = builder.Error();
  return ok;
}

}  // namespace

base::Result<nlohmann::json> decodeLiteralJson(std::string_view body) {
  std::string repaired;
  if (!base::IsValidUtf8(body)) {
    repaired = base::ToValidUtf8(body);
    body = repaired;
  }
  json doc;
  std::string error;
  if (parseLiteral(body, true, doc, error)) return doc;
  // A complete first value means the strict parse stumbled over what follows it.
  json first;
  std::string ignored;
  if (parseLiteral(body, false, first, ignored)) return base::Fail("unexpected trailing data");
  return base::Fail(error);
}

const nlohmann::json* pluck(const nlohmann::json& doc, std::string_view path) {
  return base::FindPath(doc, path, base::PathSyntax::kDotted);
}

std::string pluckString(const nlohmann::json& doc, std::string_view path) {
  const json* v = pluck(doc, path);
  if (v == nullptr) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number()) return v->dump();
  return "";
}

bool nonEmpty(const nlohmann::json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return false;
    case json::value_t::string:
      return !base::TrimSpace(value.get_ref<const std::string&>()).empty();
    case json::value_t::array:
    case json::value_t::object:
      return !value.empty();
    default:
      return true;
  }
}

base::Result<std::string> validateWithAuth(const http::Context& ctx, const std::string& host,
                                           http::AuthenticatorPtr auth,
                                           const std::optional<config::AuthValidate>& validate,
                                           http::HostOptions options) {
  if (!validate) return std::string();
  if (options.timeout.count() == 0) options.timeout = std::chrono::seconds(10);
  options.auth = std::move(auth);
  const std::string method = validate->method.empty() ? "GET" : validate->method;
  auto answer = http::Send(ctx, {.host = host, .method = method, .target = validate->path, .options = options});
  if (!answer) return std::unexpected(answer.error());
  const std::string& body = answer->body;

  const auto& assert_ = validate->assert_;
  const auto& display = validate->display;
  if (base::TrimSpace(body).empty()) {
    if (assert_ && (assert_->non_empty || !assert_->field.empty())) {
      return base::Fail("validation assertion failed: response body is empty");
    }
    return std::string();
  }
  const bool wants_fields = (assert_ && !assert_->field.empty()) || !display.username_field.empty() ||
                            !display.fallback_fields.empty();
  if (!wants_fields) return std::string();

  auto doc = decodeLiteralJson(body);
  if (!doc) return base::Fail(base::Error::Prefix("decode response", doc.error()));
  if (assert_ && !assert_->field.empty()) {
    const json* v = pluck(*doc, assert_->field);
    if (v == nullptr)
      return base::Fail("validation assertion failed: field " + base::Quote(assert_->field) + " is missing");
    if (assert_->non_empty && !nonEmpty(*v)) {
      return base::Fail("validation assertion failed: field " + base::Quote(assert_->field) + " is empty");
    }
  }
  std::string user = pluckString(*doc, display.username_field);
  for (auto field = display.fallback_fields.begin(); user.empty() && field != display.fallback_fields.end(); ++field) {
    user = pluckString(*doc, *field);
  }
  return user;
}

}  // namespace quarn::auth
