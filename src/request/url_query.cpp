#include "request/url_query.h"

#include "base/percent_encoding.h"

namespace quarn::request {
std::string encodeQuery(const QueryValues& query) {
  std::string out;
  for (const auto& [name, values] : query) {
    for (const std::string& value : values) {
      if (!out.empty()) out += '&';
      out += base::EscapeQueryComponent(name) + "=" + base::EscapeQueryComponent(value);
    }
  }
  return out;
}

std::optional<QueryValues> parseQuery(std::string_view query) {
  QueryValues values;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.find(';') != std::string_view::npos) return std::nullopt;
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    auto name = base::UnescapeQueryComponent(pair.substr(0, eq));
    auto value = base::UnescapeQueryComponent(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    values[*name].push_back(std::move(*value));
  }
  return values;
}

}  // namespace quarn::request
