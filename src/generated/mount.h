// The generated module's mount function, handed to the runtime at start-up.
#pragma once

#include "base/error.h"
#include "cli/command.h"

namespace generated {

/// Mounts the platform's operation table under the root.
quarn::base::Status MountModules(quarn::cli::Command& root);

}  // namespace generated
