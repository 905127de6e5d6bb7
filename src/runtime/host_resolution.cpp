#include "runtime/host_resolution.h"

#include <cstdlib>
#include <optional>

#include "base/text.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "http/host_name.h"
#include "runtime/auth_scheme.h"
#include "runtime/errors.h"
#include "runtime/run_context.h"
#include "runtime/token_refresh.h"

namespace quarn::runtime {
namespace {

// What the stored entry adds to the credential: its secret values, masked in whatever server
// text is shown (the refresh token among them, which the credential does not carry), and the
// refresh after a 401, possible only when the manifest names a refresh path and the entry holds
// a refresh token; the callback remembers the token in use to spot other writers.
void attachStoredCredential(LoadedHost& out, const RunContext& run, const config::HostEntry& entry, bool allow_refresh) {
  out.options.secrets = {entry.oauth_token, entry.oauth_refresh_token, entry.api_key, entry.basic_password};
  const auto& login = run.manifest->auth.login;
  if (!allow_refresh || !login || login->refresh_path.empty() || entry.oauth_refresh_token.empty()) return;
  out.options.refresh_auth = refreshAuthFunc(run.manifest, out.host, entry.oauth_token, out.options.insecure);
}

// The host the run or the operation names, in normal form; nullopt when the stored hosts
// must choose. A --hostname or variable that normalises to nothing still names it.
std::optional<std::string> namedHost(const RunContext& run, const std::string& default_host) {
  std::string chosen = run.options.hostname;
  const std::string& env_name = run.manifest->cli.host_env;
  if (chosen.empty() && !env_name.empty()) {
    if (const char* v = std::getenv(env_name.c_str())) chosen = v;
  }
  if (!chosen.empty()) return http::NormalizeHostname(chosen);
  if (std::string fallback = http::NormalizeHostname(default_host); !fallback.empty()) return fallback;
  return std::nullopt;
}

base::Result<std::string> onlyStoredHost(const RunContext& run, const config::Hosts& hosts) {
  std::vector<std::string> names = hosts.Names();
  if (names.empty()) return base::Fail(NewNotAuthenticatedError(run.manifest->cli.name));
  if (names.size() == 1) return names.front();
  return base::Fail("multiple hosts configured (" + base::FormatList(names) + "); specify --hostname or $" +
                    run.manifest->cli.host_env);
}

// What every exchange of the run shares, whatever the credential.
http::HostOptions runOptions(const cli::Command& cmd) {
  const RunContext& run = ContextOf(cmd);
  http::HostOptions options;
  options.debug = run.options.debug;
  options.err = &cmd.Err();
  options.err_fd = run.err_fd;
  options.user_agent = cmd.Root().use;
  options.same_origin_redirects = run.same_origin_redirects;
  return options;
}

}  // namespace

base::Error notAuthenticatedToHost(std::string_view cli_name, std::string_view host) {
  const std::string name(cli_name);
  const std::string h(host);
  return base::Error::New("not authenticated to " + h + " (run: " + name + " auth login --hostname " + h + ")");
}

base::Result<LoadedHost> LoadHost(const cli::Command& cmd, const std::string& default_host, CredentialUse use,
                                  const http::Context& ctx) {
  const RunContext& run = ContextOf(cmd);
  auto hosts = config::LoadHosts(run.manifest->cli);
  std::optional<std::string> host = namedHost(run, default_host);
  if (!host) {
    if (!hosts) return std::unexpected(hosts.error());
    auto only = onlyStoredHost(run, *hosts);
    if (!only) return std::unexpected(only.error());
    host = std::move(*only);
  }
  LoadedHost out{*host, runOptions(cmd)};
  if (!hosts) {
    if (use.required) return std::unexpected(hosts.error());
    return out;
  }
  auto stored = hosts->Get(*host);
  if (!stored) {
    if (use.required) return base::Fail(notAuthenticatedToHost(run.manifest->cli.name, *host));
    out.options.insecure = run.options.insecure;
    return out;
  }

  // A host stored as insecure stays insecure; the flag can only add the choice.
  const bool insecure = stored->insecure || run.options.insecure;
  config::HostEntry entry = *stored;
  if (use.refresh) {
    auto refreshed = refreshHostAuthIfNeeded(ctx, *run.manifest, *host, insecure, entry);
    // A run that does not require the credential still works with the token as loaded.
    if (refreshed) {
      entry = std::move(*refreshed);
    } else if (use.required) {
      return std::unexpected(refreshed.error());
    }
  }
  auto auth = NewAuthFromHost(entry);
  if (!auth) {
    if (use.required) return std::unexpected(auth.error());
    return out;
  }

  out.options.auth = std::move(*auth);
  out.options.insecure = insecure;
  attachStoredCredential(out, run, entry, use.refresh);
  return out;
}

http::RefreshAuthFunc refreshAuthFunc(std::shared_ptr<const config::Manifest> manifest, std::string host,
                                      std::string token_in_use, bool insecure) {
  return [manifest = std::move(manifest), host = std::move(host), token_in_use = std::move(token_in_use),
          insecure](const http::Context& ctx) -> base::Result<http::AuthenticatorPtr> {
    auto hosts = config::LoadHosts(manifest->cli);
    if (!hosts) return std::unexpected(hosts.error());
    auto stored = hosts->Get(host);
    if (!stored) return base::Fail(notAuthenticatedToHost(manifest->cli.name, host));
    // Another process has already replaced the token this exchange used.
    if (!stored->oauth_token.empty() && stored->oauth_token != token_in_use) return NewAuthFromHost(*stored);
    auto refreshed = refreshHostAuth(ctx, *manifest, host, insecure, *stored);
    if (!refreshed) return std::unexpected(refreshed.error());
    return NewAuthFromHost(*refreshed);
  };
}

}  // namespace quarn::runtime
