// The runner the application wires into the server, for tests: the program with its embedded
// manifest and full module mount, run in-process.
#pragma once

#include "generated/mount.h"
#include "mcp/runner.h"
#include "quarn/run.h"

extern const std::string_view kEmbeddedManifest;

namespace quarn::testing {

inline mcp::Runner InProcessRunner() { return quarn::InProcessRunner(kEmbeddedManifest, generated::MountModules); }

}  // namespace quarn::testing
