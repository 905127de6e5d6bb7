// The runner the application wires into the server, for tests: the program with its embedded
// manifest and full module mount, run in-process.
#pragma once

#include "generated/mount.h"
#include "mcp/runner.h"
#include "quarn/run.h"

extern const std::string_view kEmbeddedManifest;

namespace quarn::testing {

inline mcp::Runner InProcessRunner() {
  return [](const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    RunOptions o;
    o.manifest = kEmbeddedManifest;
    o.mount = generated::MountModules;
    o.args = args;
    o.in = &in;
    o.out = &out;
    o.err = &err;
    return Run(o);
  };
}

}  // namespace quarn::testing
