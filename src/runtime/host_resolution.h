// Which host a command talks to, the stored credential (refreshed when due) it presents there,
// and the options every exchange of the run shares.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"
#include "http/host_options.h"
#include "http/context.h"

namespace quarn::runtime {

/// A resolved host and the options of the run's exchanges with it.
struct LoadedHost {
  std::string host;           ///< normalised
  http::HostOptions options;  ///< the credential and insecure, the run's streams, debug, User-Agent and redirect policy
};

/// How a run uses the stored credential of its host.
struct CredentialUse {
  /// A missing or unusable credential fails the run; otherwise the run goes without it.
  bool required = true;
  /// Refresh a credential about to expire, and again after a 401 (not for a dry run).
  bool refresh = true;
};

/// The normalised target host (the run's --hostname, else the manifest's host variable, else
/// `default_host`, else the only stored host) with the stored entry of that host, the hosts
/// file read once. The entry is refreshed first when `use.refresh` and it is about to expire;
/// with `use.refresh` and a refreshable entry, refresh_auth is set for a 401. insecure is the
/// entry's choice or --insecure; debug, the error stream and its descriptor, the User-Agent
/// (the root command's name) and the redirect policy come from the run.
/// Choosing the host fails with the not-authenticated error when no host is named and none is
/// stored, "multiple hosts configured ([a b]); specify --hostname or $<VAR>" when several are,
/// or the hosts file's error. With `use.required`, a missing entry fails with
/// notAuthenticatedToHost, and the errors of the hosts file, the refresh and the credential
/// scheme are returned unchanged. Without it only the choice of the host fails: an unreadable
/// hosts file or an unknown auth type gives no credential and no insecure, a host without an
/// entry only insecure (from --insecure), and a failed refresh keeps the entry as loaded.
base::Result<LoadedHost> LoadHost(const cli::Command& cmd, const std::string& default_host, CredentialUse use,
                                  const http::Context& ctx = http::Context::Background());

/// The 401 callback for `host`: re-reads the hosts file and adopts a stored token that
/// differs from `token_in_use` without any request; otherwise refreshes the stored entry.
/// Fails with the hosts file's error, notAuthenticatedToHost, or the refresh's error.
http::RefreshAuthFunc refreshAuthFunc(std::shared_ptr<const config::Manifest> manifest, std::string host,
                                      std::string token_in_use, bool insecure);

/// "not authenticated to <host> (run: <cli> auth login --hostname <host>)". A general
/// error: it does not wrap the not-authenticated sentinel.
base::Error notAuthenticatedToHost(std::string_view cli_name, std::string_view host);

}  // namespace quarn::runtime
