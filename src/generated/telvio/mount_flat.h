// Mounts the platform's operation table under the root.
#pragma once

#include "base/error.h"
#include "cli/command.h"

namespace telvio::generated {

/// Hands the table to the runtime's flat mount under the module name "telvio".
quarn::base::Status MountFlat(quarn::cli::Command& root);

}  // namespace telvio::generated
