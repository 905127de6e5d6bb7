#include "generated/mount.h"

#include "generated/telvio/mount_flat.h"

namespace generated {

quarn::base::Status MountModules(quarn::cli::Command& root) { return telvio::generated::MountFlat(root); }

}  // namespace generated
