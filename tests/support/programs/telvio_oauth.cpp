// The program with OAuth device login and token refresh switched on, which this system's own
// manifest leaves off: end-to-end tests of processes that refresh tokens in one hosts file.
#include <string>

#include "generated/mount.h"
#include "quarn/run.h"

namespace {

constexpr const char* kManifest =
    "cli:\n"
    "  name: telvio\n"
    "  short: \"Command-line tool for the Telvio observability platform\"\n"
    "auth:\n"
    "  login:\n"
    "    type: oauth_device\n"
    "    start_path: /oauth/start\n"
    "    token_path: /oauth/token\n"
    "    refresh_path: /oauth/refresh\n";

}  // namespace

int main(int argc, char** argv) {
  quarn::RunOptions options;
  options.manifest = kManifest;
  options.mount = generated::MountModules;
  options.args.assign(argv + 1, argv + argc);
  return quarn::Run(options);
}
