#include "generated/mount.h"

#include "generated/telvio/mount_flat.h"
#include "runtime/catalog_capabilities.h"

namespace generated {

quarn::base::Status MountModules(quarn::cli::Command& root) {
  QUARN_TRY(telvio::generated::MountFlat(root));
  quarn::runtime::AttachCapability(&root, "skill.bundle");
  return {};
}

}  // namespace generated
