// The run handler every generated leaf command shares.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace quarn::runtime {

/// Drives one invocation from parsed flags to printed output.
base::Status runOperation(cli::Command& cmd, const std::vector<std::string>& args);

}  // namespace quarn::runtime
