// Tool names for operations, within the protocol's name rules.
#pragma once

#include <string>
#include <vector>

namespace quarn::mcp {

/// The longest tool name clients accept.
inline constexpr std::size_t kMaxToolName = 64;

/// The path words joined by "_" ("alerts_get-alerts"), each byte outside [A-Za-z0-9_-]
/// replaced by "_". A name longer than kMaxToolName keeps its first 55 bytes, then "_" and
/// eight hex digits of a hash of the whole name, so long names stay apart.
[[nodiscard]] std::string ToolName(const std::vector<std::string>& path);

}  // namespace quarn::mcp
