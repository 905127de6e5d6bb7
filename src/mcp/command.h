// The `mcp` command group and its `serve` command.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/command.h"
#include "mcp/runner.h"
#include "mcp/session_pins.h"

namespace quarn::mcp {

/// The root's global options as a run's command line gave them.
struct RootOptions {
  SessionPins pins;           ///< --hostname, --debug and --insecure
  bool output_given = false;  ///< -o
  bool jq_given = false;      ///< --jq
};

struct CommandOptions {
  RunnerFactory runners;  ///< each session's runner of the program's own command lines, in-process
  std::string program;    ///< the program's name, for the server's name and tool texts
  std::string version;
  /// The root's options of the run that `cmd` is part of, as the application parsed them.
  std::function<RootOptions(const cli::Command& cmd)> root_options;
};

/// `mcp`: a group without an action of its own. Its `serve` command is built only when
/// something looks inside the group, so every other command's start-up pays for one object.
[[nodiscard]] std::unique_ptr<cli::Command> NewMcpCommand(CommandOptions options);

/// `serve` with --tools (catalog or operations) and --allow-write. Of the root's flags,
/// --hostname pins the host of every call (no redirect leaves its origin), --insecure skips
/// certificate checks in every call and --debug traces every call's exchanges on standard
/// error; -o and --jq are refused before serving. Ends when standard input ends; fails only
/// when an answer cannot be written.
[[nodiscard]] std::unique_ptr<cli::Command> NewServeCommand(CommandOptions options);

}  // namespace quarn::mcp
