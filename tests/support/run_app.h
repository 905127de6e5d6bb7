// Runs the whole application in-process with chosen arguments and captured streams.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "generated/mount.h"
#include "quarn/run.h"

extern const std::string_view kEmbeddedManifest;

namespace quarn::testing {

struct AppResult {
  int exit_code = 0;
  std::string out;
  std::string err;
};

/// The program as `main` builds it, minus the process: embedded manifest, full module mount.
inline AppResult RunApp(std::vector<std::string> args, std::string_view stdin_text = "",
                        std::string_view manifest = kEmbeddedManifest) {
  std::ostringstream out, err;
  std::istringstream in{std::string(stdin_text)};
  RunOptions o;
  o.manifest = manifest;
  o.mount = generated::MountModules;
  o.args = std::move(args);
  o.out = &out;
  o.err = &err;
  o.in = &in;
  int code = Run(o);
  return {code, out.str(), err.str()};
}

}  // namespace quarn::testing
