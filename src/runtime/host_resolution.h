// Which host a command talks to, and the stored credential (refreshed when due) it presents there.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"
#include "http/client.h"
#include "http/context.h"

namespace quarn::runtime {

/// A resolved host and the exchange options carrying its credential.
struct LoadedHost {
  std::string host;     ///< normalised
  http::HostOptions options;  ///< only auth, refresh_auth and insecure are set
};

/// The normalised target host: the run's --hostname, else the manifest's host variable,
/// else `default_host`, else the only stored host. Fails with the not-authenticated error
/// when nothing is stored, "multiple hosts configured ([a b]); specify --hostname or
/// $<VAR>" when several are, or the hosts file's error.
base::Result<std::string> resolveHost(const cli::Command& cmd, const std::string& default_host);

/// For operations that require a credential: resolveHost, then the stored entry of that
/// host (a missing one fails with notAuthenticatedToHost), refreshed first when
/// `allow_refresh` and it is about to expire. insecure is the entry's choice or --insecure.
/// With `allow_refresh` and a refreshable entry, refresh_auth is set for a 401. Errors of
/// resolution, the hosts file, the refresh and the credential scheme are returned unchanged.
base::Result<LoadedHost> loadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::string& default_host,
                                                     bool allow_refresh, const http::Context& ctx = http::Context::Background());

/// For public operations: as loadHostOptionsMaybeRefresh, but a missing or unusable
/// credential is no error. An unreadable hosts file or an unknown auth type gives empty
/// options; a host without an entry gives options with only insecure (from --insecure);
/// a failed refresh keeps the entry as loaded. Only resolveHost's errors are returned.
base::Result<LoadedHost> tryLoadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::string& default_host,
                                                        bool allow_refresh, const http::Context& ctx = http::Context::Background());

/// The 401 callback for `host`: re-reads the hosts file and adopts a stored token that
/// differs from `token_in_use` without any request; otherwise refreshes the stored entry.
/// Fails with the hosts file's error, notAuthenticatedToHost, or the refresh's error.
http::RefreshAuthFunc refreshAuthFunc(std::shared_ptr<const config::Manifest> manifest, std::string host,
                                      std::string token_in_use, bool insecure);

/// "not authenticated to <host> (run: <cli> auth login --hostname <host>)". A general
/// error: it does not wrap the not-authenticated sentinel.
base::Error notAuthenticatedToHost(std::string_view cli_name, std::string_view host);

}  // namespace quarn::runtime
