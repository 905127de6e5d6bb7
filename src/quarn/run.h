// The process's one straight line: load, bind, build, mount, execute.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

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
};

/// Runs one command and returns the process exit code.
int Run(const RunOptions& options);

}  // namespace quarn
