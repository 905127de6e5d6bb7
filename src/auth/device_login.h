// OAuth device login: ask the service for a device code, show where to approve it, poll for the token.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "auth/clock.h"
#include "base/error.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "http/context.h"

namespace quarn::auth {

/// The token endpoint's answer that ended the polling.
struct DeviceTokenAnswer {
  std::string status;
  std::string error;
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;
  std::optional<std::map<std::string, std::string>> user;
};

/// Runs the device flow of `auth.login` against `host` and returns the entry to store
/// (nothing is saved here). Prints the address to open, and the code when there is one,
/// on `err`. Fails with "auth.login with type oauth_device is required for --auth-type
/// oauth", "start oauth login: ...", "decode oauth start response: ...", "oauth start
/// response missing device_code" or "... missing verification_uri", or pollOAuthDeviceToken's error.
base::Result<config::HostEntry> oauthDeviceLogin(const http::Context& ctx, std::ostream& err,
                                                 const config::AuthInfo& auth, const std::string& host,
                                                 const std::string& provider, bool insecure, const Clock& clock);

/// Polls `token_path` with `device_code` every `interval` seconds (5 when <= 0; 5 more
/// after each "slow_down") until a token arrives or `expires_in` seconds (600 when <= 0)
/// have passed. Fails with "oauth login expired", "oauth login denied", "oauth login
/// failed with status \"s\"", "poll oauth login: <request error>", "decode oauth token
/// response: ...", or the context's error when it ends during a wait.
base::Result<DeviceTokenAnswer> pollOAuthDeviceToken(const http::Context& ctx, const std::string& host,
                                                     const std::string& token_path, const std::string& device_code,
                                                     int64_t interval, int64_t expires_in, bool insecure,
                                                     const Clock& clock);

}  // namespace quarn::auth
