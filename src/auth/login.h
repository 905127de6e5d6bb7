// `auth login`: ask for a host and a credential, check it against the server, store it.
#pragma once

#include <string>
#include <vector>

#include "auth/clock.h"
#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::auth {

/// What login needs from the manifest, and the device login's clock.
struct LoginSettings {
  config::AuthInfo auth;
  Clock clock;
};

/// The flags of the login command.
struct LoginFlags {
  std::string auth_type;
  std::string provider;
  bool with_token = false;
  bool device_auth = false;
  bool skip_validate = false;
};

/// Runs one login. Prompts and confirmations go to cmd.Err(), answers come from
/// cmd.In() through one buffered reader. The hosts file is written only at the very end,
/// so every failure leaves it as it was.
base::Status runLogin(cli::Command& cmd, const LoginFlags& flags, const LoginSettings& settings);

}  // namespace quarn::auth
