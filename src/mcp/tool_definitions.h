// The tools/list entries: the three catalog tools and one tool per operation.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "mcp/operations.h"

namespace quarn::mcp {

inline constexpr const char* kSearchTool = "search";
inline constexpr const char* kShowTool = "show";
inline constexpr const char* kCallTool = "call";

/// `search`: `query` (required) and `limit`, the ranked results of `<program> search --json`.
[[nodiscard]] nlohmann::json SearchToolDefinition(std::string_view program);
/// `show`: `path`, the record of `<program> commands show --json`.
[[nodiscard]] nlohmann::json ShowToolDefinition(std::string_view program);
/// `call`: `path`, `args`, `body`, `all`, `wait`, `dry_run`; the description says whether
/// operations that change data may run.
[[nodiscard]] nlohmann::json CallToolDefinition(std::string_view program, bool allow_write);
/// One operation as a tool: named by ToolName, described by its summary and HTTP line, with
/// OperationInputSchema and the read-only hint.
[[nodiscard]] nlohmann::json OperationToolDefinition(const Operation& op);

}  // namespace quarn::mcp
