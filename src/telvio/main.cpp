// Entry point: hands the embedded manifest, the module's mount function and the arguments to Run.
#include <string_view>

#include "base/huge_page_heap.h"
#include "generated/mount.h"
#include "quarn/run.h"
#include "quarn/version.h"

extern const std::string_view kEmbeddedManifest;
namespace quarn {
extern const BuildMetadata kBuildMetadata;
}

int main(int argc, char** argv) {
  // Before anything sizeable is allocated: most of a command's start-up is page faults.
  quarn::base::ReserveHugePageHeap();
  quarn::SetBuildMetadata(quarn::kBuildMetadata);
  quarn::RunOptions options;
  options.manifest = kEmbeddedManifest;
  options.mount = generated::MountModules;
  options.args.assign(argv + 1, argv + argc);
  return quarn::Run(options);
}
