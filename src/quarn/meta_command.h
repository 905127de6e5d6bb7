// The hidden `__quarn` command: version, self-verification and shell completion.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

std::unique_ptr<cli::Command> NewMetaCommand(std::shared_ptr<const config::Manifest> manifest);

}  // namespace quarn
