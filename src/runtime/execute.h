// Runs a command tree once and turns its outcome into an exit code.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "cli/command.h"

namespace quarn::runtime {

/// Executes the tree and flushes its output stream; prints a failure (output that could not be
/// written included) once on `err` (the process's standard error; plain or, when the command
/// line asks for `-o json`, as the JSON envelope) and returns the exit code. `error_format`
/// names the form the user asked for; it is asked only after a failure, which may have stopped
/// parsing before the option was read.
using ErrorFormatFn = std::function<std::string(const cli::Command& root)>;
int Execute(cli::Command& root, std::ostream& err, const ErrorFormatFn& error_format);

}  // namespace quarn::runtime
