// The application root: global flags, command groups and the framework commands.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

/// Binds `manifest` as the active one and builds the root command.
std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const config::Manifest> manifest);

}  // namespace quarn
