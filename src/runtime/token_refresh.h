// Keeps an OAuth credential usable: refreshes a token near its expiry or after a 401 and stores it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "http/context.h"

namespace quarn::runtime {

/// The current Unix time in whole seconds. Tests pass a fixed one.
using UnixClock = std::function<int64_t()>;
int64_t UnixNow();

/// Refreshes `entry` when `manifest` names a refresh path, the entry has a
/// refresh token and an expiry, and that expiry is at most 60 seconds away (or past).
/// Otherwise returns `entry` unchanged. Errors are those of refreshHostAuth.
base::Result<config::HostEntry> refreshHostAuthIfNeeded(const http::Context& ctx, const config::Manifest& manifest,
                                                        std::string_view host, bool insecure,
                                                        const config::HostEntry& entry, const UnixClock& now = UnixNow);

/// Exchanges the refresh token of `entry`, the credential this process used, for a new
/// bearer token at the manifest's `auth.login.refresh_path`, and stores the host's new
/// entry. The whole exchange holds the hosts file's update lock (config::HostsUpdate) and
/// starts from the file as it is then: when the host's token or refresh token there is no
/// longer that of `entry` (another process refreshed first, or logged in again), the stored
/// entry is returned and nothing is sent. Only this host's entry is changed.
/// Fails with "refresh token unavailable; run `<cli> auth login ...`" without a refresh
/// path or token; with "not authenticated to <host> ..." when the host was logged out
/// meanwhile; with the request's error (an HTTPError for a non-2xx answer); with
/// "decode refresh token response: ..." or "refresh token response missing access_token";
/// or with the hosts file's lock, read or save error. Before the save, nothing is written.
base::Result<config::HostEntry> refreshHostAuth(const http::Context& ctx, const config::Manifest& manifest,
                                                std::string_view host, bool insecure,
                                                const config::HostEntry& entry, const UnixClock& now = UnixNow);

}  // namespace quarn::runtime
