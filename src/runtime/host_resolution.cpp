#include "runtime/host_resolution.h"

#include <cstdlib>

#include "base/text.h"
#include "config/hosts.h"
#include "config/manifest.h"
#include "runtime/auth_scheme.h"
#include "runtime/errors.h"
#include "runtime/token_refresh.h"

namespace quarn::runtime {
namespace {

const cli::Flag* rootFlag(const cli::Command& cmd, std::string_view name) {
  const cli::Flag* f = cmd.Root().PersistentFlags().Lookup(name);
  return f != nullptr && f->value ? f : nullptr;
}

// A 401 can be answered with a refresh only when the manifest names a refresh path and the
// entry holds a refresh token; the callback remembers the token in use to spot other writers.
void attachRefresh(LoadedHost& out, const config::HostEntry& entry, bool allow_refresh) {
  const auto manifest = config::Active();
  const auto& login = manifest->auth.login;
  if (!allow_refresh || !login || login->refresh_path.empty() || entry.oauth_refresh_token.empty()) return;
  out.options.refresh_auth = refreshAuthFunc(out.host, entry.oauth_token, out.options.insecure);
}

}  // namespace

std::string rootString(const cli::Command& cmd, std::string_view name) {
  const cli::Flag* f = rootFlag(cmd, name);
  return f ? f->value->String() : std::string();
}

bool rootBool(const cli::Command& cmd, std::string_view name) {
  const cli::Flag* f = rootFlag(cmd, name);
  return f && f->value->String() == "true";
}

base::Error notAuthenticatedToHost(std::string_view host) {
  const std::string name = config::Active()->cli.name;
  const std::string h(host);
  return base::Error::New("not authenticated to " + h + " (run: " + name + " auth login --hostname " + h + ")");
}

base::Result<std::string> resolveHost(const cli::Command& cmd, const std::string& default_host) {
  std::string chosen = rootString(cmd, "hostname");
  const std::string env_name = config::Active()->cli.host_env;
  if (chosen.empty() && !env_name.empty()) {
    if (const char* v = std::getenv(env_name.c_str())) chosen = v;
  }
  if (!chosen.empty()) return config::NormalizeHostname(chosen);
  if (std::string fallback = config::NormalizeHostname(default_host); !fallback.empty()) return fallback;

  auto hosts = config::LoadHosts();
  if (!hosts) return std::unexpected(hosts.error());
  std::vector<std::string> names = hosts->Names();
  if (names.empty()) return base::Fail(NewNotAuthenticatedError());
  if (names.size() == 1) return names.front();
  return base::Fail("multiple hosts configured (" + base::FormatList(names) + "); specify --hostname or $" + env_name);
}

base::Result<LoadedHost> loadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::string& default_host,
                                                     bool allow_refresh, const http::Context& ctx) {
  auto host = resolveHost(cmd, default_host);
  if (!host) return std::unexpected(host.error());
  auto hosts = config::LoadHosts();
  if (!hosts) return std::unexpected(hosts.error());
  auto stored = hosts->Get(*host);
  if (!stored) return base::Fail(notAuthenticatedToHost(*host));

  // A host stored as insecure stays insecure; the flag can only add the choice.
  const bool insecure = stored->insecure || rootBool(cmd, "insecure");
  config::HostEntry entry = *stored;
  if (allow_refresh) {
    auto refreshed = refreshHostAuthIfNeeded(ctx, *host, insecure, entry);
    if (!refreshed) return std::unexpected(refreshed.error());
    entry = std::move(*refreshed);
  }
  auto auth = NewAuthFromHost(entry);
  if (!auth) return std::unexpected(auth.error());

  LoadedHost out{*host, {}};
  out.options.auth = std::move(*auth);
  out.options.insecure = insecure;
  attachRefresh(out, entry, allow_refresh);
  return out;
}

base::Result<LoadedHost> tryLoadHostOptionsMaybeRefresh(const cli::Command& cmd, const std::string& default_host,
                                                        bool allow_refresh, const http::Context& ctx) {
  auto host = resolveHost(cmd, default_host);
  if (!host) return std::unexpected(host.error());
  LoadedHost out{*host, {}};
  auto hosts = config::LoadHosts();
  if (!hosts) return out;
  auto stored = hosts->Get(*host);
  const bool flag_insecure = rootBool(cmd, "insecure");
  if (!stored) {
    out.options.insecure = flag_insecure;
    return out;
  }

  const bool insecure = stored->insecure || flag_insecure;
  config::HostEntry entry = *stored;
  if (allow_refresh) {
    // A public operation still works with the token as loaded.
    if (auto refreshed = refreshHostAuthIfNeeded(ctx, *host, insecure, entry)) entry = std::move(*refreshed);
  }
  auto auth = NewAuthFromHost(entry);
  if (!auth) return out;

  out.options.auth = std::move(*auth);
  out.options.insecure = insecure;
  attachRefresh(out, entry, allow_refresh);
  return out;
}

http::RefreshAuthFunc refreshAuthFunc(std::string host, std::string token_in_use, bool insecure) {
  return [host = std::move(host), token_in_use = std::move(token_in_use),
          insecure](const http::Context& ctx) -> base::Result<http::AuthenticatorPtr> {
    auto hosts = config::LoadHosts();
    if (!hosts) return std::unexpected(hosts.error());
    auto stored = hosts->Get(host);
    if (!stored) return base::Fail(notAuthenticatedToHost(host));
    // Another process has already replaced the token this exchange used.
    if (!stored->oauth_token.empty() && stored->oauth_token != token_in_use) return NewAuthFromHost(*stored);
    auto refreshed = refreshHostAuth(ctx, host, insecure, *stored);
    if (!refreshed) return std::unexpected(refreshed.error());
    return NewAuthFromHost(*refreshed);
  };
}

}  // namespace quarn::runtime
