#include "generated/mount.h"

namespace generated {

quarn::base::Status MountModules(quarn::cli::Command&) { return {}; }

}  // namespace generated
