// Query strings, shared by request resolution and paging.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::request {

/// Query name -> values; names in byte order, values in the order given.
using QueryValues = std::map<std::string, std::vector<std::string>>;

/// name=value pairs joined by "&", names sorted, each value of a name in order, both
/// escaped as query components.
std::string encodeQuery(const QueryValues& query);
/// Pairs split at "&"; nullopt when a pair holds ";" or a broken escape.
std::optional<QueryValues> parseQuery(std::string_view query);

}  // namespace quarn::request
