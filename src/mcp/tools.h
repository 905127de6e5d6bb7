// The tools a session serves: listing them page by page and running a call.
#pragma once

#include <cstddef>
#include <expected>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "mcp/runner.h"
#include "mcp/session_pins.h"

namespace quarn::mcp {

struct CallRequest;
struct Operation;
struct RpcError;

enum class ToolMode {
  kCatalog,     ///< search, show and call: a small list, whatever the catalog holds
  kOperations,  ///< search and one tool per operation
};

struct ToolsOptions {
  std::string program;  ///< the program's name, for descriptions
  ToolMode mode = ToolMode::kCatalog;
  bool allow_write = false;  ///< operations other than GET and HEAD may be listed and run
  SessionPins pins;
};

/// Tools per tools/list page.
inline constexpr std::size_t kToolsPerPage = 100;

/// Lists and runs the tools over the program's command surface. The catalog is read once,
/// when first needed, with `commands --json`.
class Tools {
 public:
  /// `log` takes what runs write on their error stream besides a failure's envelope.
  Tools(Runner runner, ToolsOptions options, std::ostream& log);
  // Out of line, where the JSON values it holds are complete.
  ~Tools();

  /// tools/list: {"tools": [...], "nextCursor": ...} from the params' cursor (the start when
  /// absent). Fails with kInvalidParams for a cursor this server did not hand out, and with
  /// kInternalError when the catalog cannot be read.
  [[nodiscard]] std::expected<nlohmann::json, RpcError> List(const nlohmann::json& params);
  /// tools/call: the tool's result, with isError for a refused or failed call. Fails with
  /// kInvalidParams when the params name no tool this server has.
  [[nodiscard]] std::expected<nlohmann::json, RpcError> Call(const nlohmann::json& params);

  /// How to use these tools, for the initialize result.
  [[nodiscard]] std::string Instructions() const;

 private:
  base::Status load();
  nlohmann::json search(const nlohmann::json& arguments);
  nlohmann::json show(const nlohmann::json& arguments);
  nlohmann::json callByPath(const nlohmann::json& arguments);
  nlohmann::json callOperation(const Operation& op, const nlohmann::json& arguments);
  nlohmann::json run(const Operation& op, const CallRequest& request);
  [[nodiscard]] const Operation* findByPath(const std::string& path) const;

  Runner runner_;
  ToolsOptions options_;
  std::ostream& log_;
  std::optional<std::vector<Operation>> operations_;
  std::vector<nlohmann::json> listed_;
  std::map<std::string, std::size_t, std::less<>> by_tool_name_;
};

}  // namespace quarn::mcp
