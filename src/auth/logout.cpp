#include "auth/logout.h"

#include <ostream>

#include "base/text.h"
#include "config/hosts_update.h"
#include "runtime/run_context.h"

namespace quarn::auth {

base::Status runLogout(cli::Command& cmd) {
  const runtime::RunContext& run = runtime::ContextOf(cmd);
  std::string target = run.options.hostname;
  auto update = config::HostsUpdate::Begin(run.manifest->cli);
  if (!update) return std::unexpected(update.error());
  config::Hosts& hosts = update->Current();
  const std::vector<std::string> names = hosts.Names();
  if (names.empty()) return base::Fail("not logged in to any host");
  if (target.empty()) {
    if (names.size() != 1) {
      return base::Fail("multiple hosts configured, specify --hostname (have: " + base::Join(names, ", ") + ")");
    }
    target = names.front();
  }
  if (!hosts.Delete(target)) return base::Fail("not logged in to " + target);
  QUARN_TRY(update->Save());
  cmd.Err() << "✓ Logged out of " << target << "\n" << std::flush;
  return {};
}

}  // namespace quarn::auth
