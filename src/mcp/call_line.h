// One tool call as a command line of the program: validated arguments, flags in their `=`
// form, the body on standard input.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "mcp/operations.h"
#include "mcp/session_pins.h"

namespace quarn::mcp {

/// What a tool call asks of one operation.
struct CallRequest {
  nlohmann::json flags = nlohmann::json::object();  ///< flag name -> value
  std::optional<nlohmann::json> body;
  bool all = false;
  bool wait = false;
  bool dry_run = false;
};

struct CommandLine {
  std::vector<std::string> args;
  std::string input;  ///< the body, read by the command from standard input
};

/// The command line for `request`: the path words, `--<flag>=<value>` for every argument (one
/// per item for lists), --all, --wait and --dry-run when asked, `-o=json`, the pinned host,
/// trace and certificate choice, and `-f=-` with the body as input. Nothing is sent when this fails: an unknown flag,
/// a value of the wrong type or outside the flag's enumeration, a list item the command line
/// cannot carry (empty, or holding a comma), a missing required flag or body, or a steering
/// argument the operation does not take. Messages name the argument ("argument limit: ...").
[[nodiscard]] base::Result<CommandLine> BuildCommandLine(const Operation& op, const CallRequest& request,
                                                         const SessionPins& pins);

}  // namespace quarn::mcp
