// `search <query>`: ranked keyword search over the command catalog.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

std::unique_ptr<cli::Command> NewSearchCommand(std::shared_ptr<const config::Manifest> manifest);

}  // namespace quarn
