// The `auth` command family: login, status and logout per host.
#pragma once

#include <memory>

#include "auth/clock.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::auth {

/// `auth` with `login`, `status` and `logout`. `clock` times the device login.
std::unique_ptr<cli::Command> NewCommand(const config::Manifest& manifest, Clock clock = RealClock());
/// A `login` command (also mounted, hidden, directly under the root).
std::unique_ptr<cli::Command> NewLoginCommand(const config::Manifest& manifest, Clock clock = RealClock());

}  // namespace quarn::auth
