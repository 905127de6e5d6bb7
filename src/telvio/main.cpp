// Entry point: hands the embedded manifest, the module's mount function and the arguments to Run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "base/huge_page_heap.h"
#include "cli/fd_output.h"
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
  // Standard output through a buffer that keeps the reason of a failed write, so that output
  // lost to a full disk fails the command with that reason.
  static quarn::cli::FdOutputBuffer stdout_buffer(STDOUT_FILENO);
  std::cout.rdbuf(&stdout_buffer);
  quarn::SetBuildMetadata(quarn::kBuildMetadata);
  quarn::RunOptions options;
  options.manifest = kEmbeddedManifest;
  options.mount = generated::MountModules;
  options.version = TELVIO_BUILD_VERSION;
  options.args.assign(argv + 1, argv + argc);
  const int code = quarn::Run(options);
  // Everything the run wrote is flushed here; the exit handlers left would only free memory the
  // system is about to reclaim (libcurl's TLS library alone spends half a million instructions).
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
