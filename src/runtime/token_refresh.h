// Keeps an OAuth credential usable: refreshes a token near its expiry or after a 401 and stores it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "config/hosts.h"
#include "runtime/context.h"

namespace quarn::runtime {

/// The current Unix time in whole seconds. Tests pass a fixed one.
using UnixClock = std::function<int64_t()>;
int64_t UnixNow();

/// Refreshes `entry` when the active manifest names a refresh path, the entry has a
/// refresh token and an expiry, and that expiry is at most 60 seconds away (or past).
/// Otherwise returns `entry` unchanged. Errors are those of refreshHostAuth.
base::Result<config::HostEntry> refreshHostAuthIfNeeded(const Context& ctx, std::string_view host, config::Hosts& hosts,
                                                        bool insecure, const config::HostEntry& entry,
                                                        const UnixClock& now = UnixNow);

/// Exchanges the entry's refresh token for a new bearer token at the manifest's
/// `auth.login.refresh_path`, stores the new entry in `hosts` and saves the file.
/// Fails with "refresh token unavailable; run `<cli> auth login ...`" without a refresh
/// path or token; with the request's error (an HTTPError for a non-2xx answer) unless
/// another process has meanwhile stored a newer token, which is then returned; with
/// "decode refresh token response: ..." or "refresh token response missing
/// access_token"; or with the hosts file's save error. Before the save, nothing is written.
base::Result<config::HostEntry> refreshHostAuth(const Context& ctx, std::string_view host, config::Hosts& hosts,
                                                bool insecure, const config::HostEntry& entry,
                                                const UnixClock& now = UnixNow);

/// The bearer entry now stored for `host` when its token or refresh token differs from
/// those of `used`, i.e. another process refreshed it; nullopt otherwise (also when the
/// hosts file cannot be read).
std::optional<config::HostEntry> refreshedByAnotherProcess(std::string_view host, const config::HostEntry& used);

}  // namespace quarn::runtime
