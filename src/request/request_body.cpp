#include "request/request_body.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/json.h"
#include "base/text.h"
#include "base/value_path.h"
#include "request/whole_input.h"

namespace quarn::request {
namespace {

using base::Fail;
using nlohmann::json;

bool isDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::string_view withoutSign(std::string_view s) {
  if (s.starts_with('+') || s.starts_with('-')) s.remove_prefix(1);
  return s;
}

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent.
bool isDecimalNumber(std::string_view s) {
  s = withoutSign(s);
  const auto e = s.find_first_of("eE");
  const std::string_view mantissa = s.substr(0, e);
  if (e != std::string_view::npos && !isDigits(withoutSign(s.substr(e + 1)))) return false;
  const auto dot = mantissa.find('.');
  if (dot == std::string_view::npos) return isDigits(mantissa);
  const std::string_view whole = mantissa.substr(0, dot);
  const std::string_view fraction = mantissa.substr(dot + 1);
  return (isDigits(whole) || whole.empty()) && (isDigits(fraction) || fraction.empty()) &&
         !(whole.empty() && fraction.empty());
}

// A decimal integer of any size, kept in all its digits.
std::optional<json> parseInteger(std::string_view s) {
  std::string_view digits = withoutSign(s);
  if (!isDigits(digits)) return std::nullopt;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return base::JsonInteger(s.starts_with('-') && digits != "0" ? "-" + std::string(digits) : std::string(digits));
}

// A decimal number that does not overflow a double; values too small to represent read as zero.
std::optional<double> parseFloat64(std::string_view s) {
  if (!isDecimalNumber(s)) return std::nullopt;
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string text(s);
  errno = 0;
  const double v = strtod_l(text.c_str(), nullptr, c_locale);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}

json paramJson(const operation::ParamValue& v) {
  return std::visit([](const auto& x) { return json(x); }, v);
}

std::string prefixed(std::string_view merge_path, std::string_view key) {
  if (merge_path.empty()) return std::string(key);
  std::string path(merge_path);
  path += '.';
  path += key;
  return path;
}

// Applies every --set, then every --set-str, with keys under `merge_path` when it is set.
base::Status applyAssignments(json& obj, std::string_view merge_path, std::span<const std::string> set,
                              std::span<const std::string> set_str) {
  for (const std::string& a : set) {
    auto kv = parseSet(a, "--set");
    if (!kv) return Fail(kv.error());
    QUARN_TRY(base::SetNestedPath(obj, base::ParsePath(prefixed(merge_path, kv->first)), inferValue(kv->second), "--set"));
  }
  for (const std::string& a : set_str) {
    auto kv = parseSet(a, "--set-str");
    if (!kv) return Fail(kv.error());
    QUARN_TRY(base::SetNestedPath(obj, base::ParsePath(prefixed(merge_path, kv->first)), json(std::move(kv->second)), "--set-str"));
  }
  return {};
}

}  // namespace

base::Result<std::string> ReadBody(std::string_view path, std::istream& in) {
  if (path != "-") return ReadWholeFile(std::string(path));
  return ReadWholeStream(in, "stdin");
}

base::Result<std::pair<std::string, std::string>> parseSet(std::string_view assignment, std::string_view flag) {
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    return Fail("invalid " + std::string(flag) + " " + base::Quote(assignment) + " (expected key=value)");
  }
  if (eq == 0) return Fail("invalid " + std::string(flag) + " " + base::Quote(assignment) + " (empty key)");
  return std::pair{std::string(assignment.substr(0, eq)), std::string(assignment.substr(eq + 1))};
}

json inferValue(std::string_view text) {
  if (text == "null") return nullptr;
  if (text == "true") return true;
  if (text == "false") return false;
  if (text == "[]") return json::array();
  if (auto i = parseInteger(text)) return *i;
  if (auto f = parseFloat64(text)) return *f;
  return std::string(text);
}

base::Result<std::string> buildBodyFromSet(std::span<const std::string> set, std::span<const std::string> set_str) {
  json obj = json::object();
  QUARN_TRY(applyAssignments(obj, "", set, set_str));
  return base::EncodeJson(obj, base::JsonLayout::kCompact);
}

base::Result<std::string> buildEnvelopeBody(std::string_view tmpl, std::string_view merge_path,
                                            const std::map<std::string, operation::ParamValue>& variables,
                                            std::span<const std::string> set, std::span<const std::string> set_str,
                                            std::string_view file_bytes, bool file_given) {
  auto parsed = base::ParseJson(tmpl);
  if (!parsed) return Fail(base::Error::Prefix("invalid request body template", parsed.error()));
  json obj = std::move(*parsed);
  if (!obj.is_object()) {
    return Fail(std::string("invalid request body template: expected a JSON object, got ") + obj.type_name());
  }
  if (file_given) {
    if (merge_path.empty()) return Fail("--file is not supported for this command's body template");
    json value;
    if (!base::TrimSpace(file_bytes).empty()) {
      auto file = base::ParseJson(file_bytes);
      if (!file) return Fail(base::Error::Prefix("invalid --file JSON", file.error()));
      value = std::move(*file);
    }
    QUARN_TRY(base::SetNestedPath(obj, base::ParsePath(merge_path), std::move(value)));
  }
  for (const auto& [name, value] : variables) {
    QUARN_TRY(base::SetNestedPath(obj, base::ParsePath(prefixed(merge_path, name)), paramJson(value)));
  }
  QUARN_TRY(applyAssignments(obj, merge_path, set, set_str));
  return base::EncodeJson(obj, base::JsonLayout::kCompact);
}

bool supportsJSONBodyBuilder(std::string_view media_type) {
  const std::string lower = base::ToLower(base::TrimSpace(media_type));
  const std::string_view type = base::TrimSpace(std::string_view(lower).substr(0, lower.find(';')));
  return type.empty() || type == "application/json" || type.ends_with("+json");
}

base::Result<RequestBodyValue> resolveOperationBody(const BodySources& in, const operation::CommandSpec& spec) {
  if (!in.form.empty()) return in.form;
  if (!spec.request_body) return std::monostate{};
  const operation::RequestBody& rb = *spec.request_body;
  if (!rb.template_.empty()) {
    auto body =
        buildEnvelopeBody(rb.template_, rb.merge_path, in.variables, in.set, in.set_str, in.file_bytes, in.file_given);
    if (!body) return Fail(body.error());
    return http::BodyBytes{std::move(*body)};
  }
  const bool json_builder = supportsJSONBodyBuilder(rb.media_type);
  if (!in.set.empty() || !in.set_str.empty()) {
    if (!json_builder) {
      return Fail("request body media type " + rb.media_type +
                  " requires --file; --set and --set-str only support JSON request bodies");
    }
    auto body = buildBodyFromSet(in.set, in.set_str);
    if (!body) return Fail(body.error());
    return http::BodyBytes{std::move(*body)};
  }
  if (in.file_given) return http::BodyBytes{in.file_bytes};
  if (rb.required) {
    if (json_builder) return Fail("request body required: pass --file, --set, or --set-str");
    return Fail("request body media type " + rb.media_type + " requires --file");
  }
  return std::monostate{};
}

}  // namespace quarn::request
