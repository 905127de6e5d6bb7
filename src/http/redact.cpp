#include "http/redact.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/percent_encoding.h"
#include "base/text.h"

namespace quarn::http {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// RFC 2045 token: printable ASCII without space and tspecials.
bool isMediaTokenChar(unsigned char c) {
  return c > 0x20 && c < 0x7f && std::string_view("()<>@,;:\\\"/[]?=").find(static_cast<char>(c)) == std::string_view::npos;
}

bool isMediaToken(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return isMediaTokenChar(static_cast<unsigned char>(c)); });
}

// Masks `value` in place and tells whether a member was masked; `last` is the name of the
// member holding it (nullptr at the root). Array elements keep the name of their array.
// Sensitive name=value pairs inside strings are masked too, since the document is shown
// re-encoded only when a member was.
bool redactJSONAt(nlohmann::json& value, const std::string* last) {
  bool changed = false;
  if (value.is_object()) {
    const bool env_pair = last != nullptr && isDebugEnvVarContainer(*last) && value.contains("key") &&
                          value.contains("value");
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& name = it.key();
      if (env_pair && iequals(name, "value")) {
        *it = std::string(kRedacted);
        changed = true;
      } else if (env_pair && iequals(name, "key")) {
        continue;
      } else if (isSensitiveDebugName(name)) {
        *it = std::string(kRedacted);
        changed = true;
      } else {
        changed = redactJSONAt(*it, &name) || changed;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) changed = redactJSONAt(element, last) || changed;
  } else if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    text = redactDebugText(text);
  }
  return changed;
}

// A query name as the server reads it; a broken escape is judged as written.
std::string decodedName(std::string_view raw) {
  return base::UnescapeQueryComponent(raw).value_or(std::string(raw));
}

// "&"-separated name=value pairs with the values of sensitive names masked.
std::string redactQueryPairs(std::string_view query) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= query.size(); ++i) {
    if (i < query.size() && query[i] != '&') continue;
    std::string_view pair = query.substr(start, i - start);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && eq + 1 < pair.size() && isSensitiveDebugName(decodedName(pair.substr(0, eq)))) {
      out += pair.substr(0, eq + 1);
      out += kRedacted;
    } else {
      out += pair;
    }
    if (i < query.size()) out += '&';
    start = i + 1;
  }
  return out;
}

}  // namespace

bool isSensitiveDebugName(std::string_view name) {
  const std::string lower = base::ToLower(name);
  static constexpr std::string_view kExact[] = {"cookie", "set-cookie", "authorization", "proxy-authorization",
                                                "x-api-key"};
  static constexpr std::string_view kParts[] = {"token", "key", "secret", "password", "credential"};
  if (std::ranges::find(kExact, std::string_view(lower)) != std::end(kExact)) return true;
  return std::ranges::any_of(kParts, [&](std::string_view p) { return lower.find(p) != std::string::npos; });
}

bool isDebugEnvVarContainer(std::string_view name) {
  std::string squeezed;
  for (char c : name) {
    if (c != '_' && c != '-') squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return squeezed == "env" || squeezed == "envvars" || squeezed == "environmentvariables";
}

std::optional<std::string> mediaTypeOf(std::string_view content_type) {
  std::string_view base = content_type.substr(0, content_type.find(';'));
  std::string type = base::ToLower(base::TrimSpace(base));
  size_t slash = type.find('/');
  std::string_view major = std::string_view(type).substr(0, slash);
  if (!isMediaToken(major)) return std::nullopt;
  if (slash != std::string::npos && !isMediaToken(std::string_view(type).substr(slash + 1))) return std::nullopt;
  return type;
}

std::string redactDebugBody(std::string_view content_type, std::string_view body) {
  if (body.empty()) return std::string(body);
  if (mediaTypeOf(content_type) == "application/json") {
    if (auto doc = base::ParseJson(body); doc && redactJSONAt(*doc, nullptr)) {
      return base::WriteJsonCompact(*doc);
    }
  }
  return redactDebugText(body);
}

std::string redactDebugText(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == '&' || text[i] == ';') {
      if (i > start) fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out(text);
  for (std::string_view field : fields) {
    size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = field.substr(0, eq);
    if (!isSensitiveDebugName(base::TrimSpace(name)) || eq + 1 == field.size()) continue;
    out = base::ReplaceAll(out, field, std::string(name) + "=" + std::string(kRedacted));
  }
  return out;
}

std::string redactURLQuery(std::string_view url) {
  // A fragment can carry name=value pairs too (a token handed back in a redirect's Location).
  const size_t hash = url.find('#');
  const std::string_view before_fragment = url.substr(0, hash);
  const size_t q = before_fragment.find('?');
  std::string out(before_fragment.substr(0, q == std::string_view::npos ? q : q + 1));
  if (q != std::string_view::npos) out += redactQueryPairs(before_fragment.substr(q + 1));
  if (hash != std::string_view::npos) {
    out += '#';
    out += redactQueryPairs(url.substr(hash + 1));
  }
  return out;
}

bool isSensitiveHeader(std::string_view name, std::string_view credential_header) {
  if (isSensitiveDebugName(name)) return true;
  return !credential_header.empty() && base::CanonicalHeaderKey(name) == base::CanonicalHeaderKey(credential_header);
}

std::map<std::string, std::string> redactHeaders(const Header& header, std::string_view credential_header) {
  std::map<std::string, std::string> out;
  for (const auto& [name, values] : header) {
    if (isSensitiveHeader(name, credential_header)) {
      out[name] = std::string(kRedacted);
      continue;
    }
    // A URL in a header (Location, Link) shows its query as the request line does.
    std::vector<std::string> shown;
    shown.reserve(values.size());
    for (const auto& value : values) shown.push_back(redactURLQuery(value));
    out[name] = base::Join(shown, ", ");
  }
  return out;
}

std::string maskSecrets(std::string_view text, const std::vector<std::string>& secrets) {
  std::vector<std::string> forms;
  for (const auto& secret : secrets) {
    if (secret.size() < kMinMaskedSecret) continue;
    forms.push_back(secret);
    std::string in_json;
    for (char c : secret) {
      if (c == '"' || c == '\\') in_json += '\\';
      in_json += c;
    }
    if (in_json != secret) forms.push_back(std::move(in_json));
  }
  std::ranges::sort(forms, [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string out(text);
  for (const auto& form : forms) {
    for (size_t at = out.find(form); at != std::string::npos; at = out.find(form, at + kRedacted.size())) {
      out.replace(at, form.size(), kRedacted);
    }
  }
  return out;
}

}  // namespace quarn::http
