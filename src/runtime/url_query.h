// Escaping of path segments and query strings, shared by request resolution and paging.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::runtime {

/// Query name -> values; names in byte order, values in the order given.
using QueryValues = std::map<std::string, std::vector<std::string>>;

/// One path segment: letters, digits, "-._~" and "$&+:=@" stay, every other byte is %XX.
std::string escapePathSegment(std::string_view s);
/// One query component: letters, digits and "-._~" stay, a blank is "+", every other byte %XX.
std::string escapeQueryComponent(std::string_view s);
/// The inverse of escapeQueryComponent; nullopt for a broken escape.
std::optional<std::string> unescapeQueryComponent(std::string_view s);

/// name=value pairs joined by "&", names sorted, each value of a name in order.
std::string encodeQuery(const QueryValues& query);
/// Pairs split at "&"; nullopt when a pair holds ";" or a broken escape.
std::optional<QueryValues> parseQuery(std::string_view query);

}  // namespace quarn::runtime
