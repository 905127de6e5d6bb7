// `commands`, `commands show` and `commands schema`: the catalog for agents and scripts.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

std::unique_ptr<cli::Command> NewCommandsCommand(std::shared_ptr<const config::Manifest> manifest);

}  // namespace quarn
