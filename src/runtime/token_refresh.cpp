#include "runtime/token_refresh.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "base/json.h"
#include "config/hosts_update.h"
#include "config/manifest.h"
#include "http/client.h"
#include "runtime/host_resolution.h"

namespace quarn::runtime {
namespace {

using std::chrono::seconds;

// Tokens this close to expiry are replaced before they are used.
constexpr int64_t kRefreshMarginSeconds = 60;

struct oauthTokenResponse {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;
};

std::string typeName(const nlohmann::json& v) {
  if (v.is_number()) return "number";
  return v.type_name();
}

// A member that must be a string when present; null and absence read as empty.
base::Status readString(const nlohmann::json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) return base::Fail(std::string(key) + ": expected a string, got " + typeName(*it));
  out = it->get<std::string>();
  return {};
}

base::Status readInt64(const nlohmann::json& obj, const char* key, int64_t& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX)) {
    out = it->get<int64_t>();
    return {};
  }
  return base::Fail(std::string(key) + ": expected an integer, got " + (it->is_number() ? it->dump() : typeName(*it)));
}

base::Result<oauthTokenResponse> decodeTokenResponse(std::string_view body) {
  auto doc = base::ParseJson(body);
  if (!doc) return std::unexpected(doc.error());
  oauthTokenResponse r;
  if (doc->is_null()) return r;
  if (!doc->is_object()) return base::Fail("expected an object, got " + typeName(*doc));
  QUARN_TRY(readString(*doc, "access_token", r.access_token));
  QUARN_TRY(readString(*doc, "refresh_token", r.refresh_token));
  QUARN_TRY(readInt64(*doc, "expires_in", r.expires_in));
  return r;
}

// now + lifetime, clamped so an absurd lifetime cannot overflow.
int64_t expiryAfter(int64_t now, int64_t lifetime) {
  return now > std::numeric_limits<int64_t>::max() - lifetime ? std::numeric_limits<int64_t>::max() : now + lifetime;
}

// Whether the credential stored now is no longer the one `used` carried: another process
// refreshed it first, or the user logged in again.
bool replacedSince(const config::HostEntry& stored, const config::HostEntry& used) {
  return stored.oauth_token != used.oauth_token || stored.oauth_refresh_token != used.oauth_refresh_token;
}

// The refresh path, empty when refresh is not configured.
std::string refreshPath(const config::Manifest& manifest) {
  const auto& login = manifest.auth.login;
  return login ? login->refresh_path : std::string();
}

}  // namespace

int64_t UnixNow() {
  return std::chrono::duration_cast<seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

base::Result<config::HostEntry> refreshHostAuthIfNeeded(const http::Context& ctx, const config::Manifest& manifest,
                                                        std::string_view host, bool insecure,
                                                        const config::HostEntry& entry, const UnixClock& now) {
  bool due = !refreshPath(manifest).empty() && !entry.oauth_refresh_token.empty() && entry.oauth_expires_at != 0 &&
             entry.oauth_expires_at <= now() + kRefreshMarginSeconds;
  if (!due) return entry;
  return refreshHostAuth(ctx, manifest, host, insecure, entry, now);
}

base::Result<config::HostEntry> refreshHostAuth(const http::Context& ctx, const config::Manifest& manifest,
                                                std::string_view host, bool insecure,
                                                const config::HostEntry& entry, const UnixClock& now) {
  const std::string path = refreshPath(manifest);
  if (path.empty() || entry.oauth_refresh_token.empty()) {
    return base::Fail("refresh token unavailable; run `" + manifest.cli.name + " auth login --auth-type oauth --hostname " +
                      std::string(host) + "`");
  }

  // Held until the new token is saved: a second process refreshing this host waits here and
  // then finds the new token instead of spending the old refresh token again, and one
  // refreshing another host saves on top of this result rather than over it.
  auto update = config::HostsUpdate::Begin(manifest.cli);
  if (!update) return std::unexpected(update.error());
  auto stored = update->Current().Get(host);
  if (!stored) return base::Fail(notAuthenticatedToHost(manifest.cli.name, host));
  if (replacedSince(*stored, entry)) return *stored;

  http::HostOptions options;
  options.insecure = insecure;
  options.timeout = seconds(10);
  options.secrets = {stored->oauth_refresh_token, stored->oauth_token};
  nlohmann::json body = {{"refresh_token", stored->oauth_refresh_token}};
  auto answer =
      http::Send(ctx, {.host = std::string(host), .method = "POST", .target = path, .body = body, .options = options});
  if (!answer) return std::unexpected(answer.error());

  auto token = decodeTokenResponse(answer->body);
  if (!token) return base::Fail(base::Error::Prefix("decode refresh token response", token.error()));
  if (token->access_token.empty()) return base::Fail("refresh token response missing access_token");

  config::HostEntry next = std::move(*stored);
  next.auth_type = "bearer";
  next.oauth_token = token->access_token;
  if (!token->refresh_token.empty()) next.oauth_refresh_token = token->refresh_token;
  next.oauth_expires_at = token->expires_in > 0 ? expiryAfter(now(), token->expires_in) : 0;

  update->Current().Set(host, next);
  QUARN_TRY(update->Save());
  return next;
}

}  // namespace quarn::runtime
