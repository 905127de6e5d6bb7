// Runs a command tree once and turns its outcome into an exit code.
#pragma once

#include <iosfwd>

#include "cli/command.h"

namespace quarn::runtime {

/// Executes the tree and flushes its output stream; prints a failure (output that could not be
/// written included) once on `err` (the process's standard error; plain or, when the command
/// line asks for `-o json`, as the JSON envelope) and returns the exit code.
int Execute(cli::Command& root, std::ostream& err);

}  // namespace quarn::runtime
