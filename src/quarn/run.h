// The process's one straight line: load, bind, build, mount, execute.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "mcp/runner.h"

namespace quarn {

using MountFn = std::function<base::Status(cli::Command& root)>;

struct RunOptions {
  std::string_view manifest;
  MountFn mount;  // may be empty
  std::string version;
  std::string commit;
  std::string date;
  std::vector<std::string> args;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::istream* in = nullptr;
  bool same_origin_redirects = false;  // no exchange follows a redirect to another origin
};

/// Runs one command and returns the process exit code.
int Run(const RunOptions& options);

/// Command lines of the program with `manifest` and `mount`, each run in-process by Run with
/// its own arguments and streams and the session's `settings`: what the MCP server's tool
/// calls run. The manifest's text must outlive the runner.
[[nodiscard]] mcp::Runner InProcessRunner(std::string_view manifest, MountFn mount,
                                          mcp::RunnerSettings settings = {});

}  // namespace quarn
