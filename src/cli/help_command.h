// The `help [command]` command that the framework adds to a root with children.
#pragma once

#include <memory>

#include "cli/command.h"

namespace quarn::cli {

std::unique_ptr<Command> NewHelpCommand();

}  // namespace quarn::cli
