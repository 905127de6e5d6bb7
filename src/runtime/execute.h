// Runs a command tree once and turns its outcome into an exit code.
#pragma once

#include <iosfwd>

#include "cli/command.h"

namespace quarn::runtime {

/// Executes the tree; prints a failure once on `err` (the process's standard error; plain or,
/// under `-o json`, as the JSON envelope) and returns the exit code.
int Execute(cli::Command& root, std::ostream& err);

}  // namespace quarn::runtime
