// `auth logout`: remove one host's stored credential.
#pragma once

#include "base/error.h"
#include "cli/command.h"

namespace quarn::auth {

/// Removes the root's --hostname, or the only stored host, and saves the hosts file.
/// Fails with "not logged in to any host", "multiple hosts configured, specify
/// --hostname (have: a, b)" or "not logged in to <target>". Sends nothing.
base::Status runLogout(cli::Command& cmd);

}  // namespace quarn::auth
