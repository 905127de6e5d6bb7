#include "generated/telvio/mount_flat.h"

#include "generated/telvio/table.h"
#include "runtime/command_builder.h"

namespace telvio::generated {

quarn::base::Status MountFlat(quarn::cli::Command& root) {
  return quarn::runtime::BuildFlat(root, "telvio", Groups());
}

}  // namespace telvio::generated
