#include "auth/device_login.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

#include "auth/json_fields.h"
#include "base/json.h"
#include "base/text.h"
#include "runtime/errors.h"
#include "http/client.h"

namespace quarn::auth {
namespace {

using std::chrono::seconds;

constexpr int64_t kDefaultIntervalSeconds = 5;
constexpr int64_t kDefaultExpirySeconds = 600;
// RFC 8628: each "slow_down" lengthens the wait by five seconds, for good.
constexpr int64_t kSlowDownSeconds = 5;
// Durations beyond this (about 272 years) are clamped so time arithmetic cannot overflow.
constexpr int64_t kMaxSeconds = int64_t{1} << 33;

struct oauthDeviceStartResponse {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::string verification_uri_complete;
  int64_t interval = 0;
  int64_t expires_in = 0;
};

seconds clampedSeconds(int64_t s) { return seconds(std::min(s, kMaxSeconds)); }

int64_t saturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  return a + b;
}

http::HostOptions flowOptions(bool insecure) {
  http::HostOptions o;
  o.insecure = insecure;
  o.timeout = seconds(10);
  return o;
}

base::Result<oauthDeviceStartResponse> decodeStart(std::string_view body) {
  auto doc = base::ParseJson(body);
  if (!doc) return std::unexpected(doc.error());
  QUARN_TRY(expectObject(*doc));
  oauthDeviceStartResponse r;
  QUARN_TRY(readString(*doc, "device_code", r.device_code));
  QUARN_TRY(readString(*doc, "user_code", r.user_code));
  QUARN_TRY(readString(*doc, "verification_uri", r.verification_uri));
  QUARN_TRY(readString(*doc, "verification_uri_complete", r.verification_uri_complete));
  QUARN_TRY(readInt64(*doc, "interval", r.interval));
  QUARN_TRY(readInt64(*doc, "expires_in", r.expires_in));
  return r;
}

base::Result<DeviceTokenAnswer> decodeToken(std::string_view body) {
  auto doc = base::ParseJson(body);
  if (!doc) return std::unexpected(doc.error());
  QUARN_TRY(expectObject(*doc));
  DeviceTokenAnswer r;
  QUARN_TRY(readString(*doc, "status", r.status));
  QUARN_TRY(readString(*doc, "error", r.error));
  QUARN_TRY(readString(*doc, "access_token", r.access_token));
  QUARN_TRY(readString(*doc, "refresh_token", r.refresh_token));
  QUARN_TRY(readInt64(*doc, "expires_in", r.expires_in));
  QUARN_TRY(readStringMap(*doc, "user", r.user));
  return r;
}

// The poll's error wrapping the request's failure.
base::Error pollFailed(const base::Error& request_error) {
  return base::Error::Prefix("poll oauth login", request_error);
}

std::string userName(const DeviceTokenAnswer& token) {
  if (!token.user) return "";
  auto pick = [&](const char* key) {
    auto it = token.user->find(key);
    return it == token.user->end() ? std::string() : it->second;
  };
  std::string email = pick("email");
  return email.empty() ? pick("name") : email;
}

}  // namespace

base::Result<DeviceTokenAnswer> pollOAuthDeviceToken(const http::Context& ctx, const std::string& host,
                                                     const std::string& token_path, const std::string& device_code,
                                                     int64_t interval, int64_t expires_in, bool insecure,
                                                     const Clock& clock) {
  const Clock::TimePoint deadline = clock.now() + clampedSeconds(expires_in > 0 ? expires_in : kDefaultExpirySeconds);
  seconds wait = clampedSeconds(interval > 0 ? interval : kDefaultIntervalSeconds);
  const nlohmann::json request = {{"device_code", device_code}};
  const http::HostOptions options = flowOptions(insecure);

  for (;;) {
    if (clock.now() > deadline) return base::Fail("oauth login expired");

    std::string body;
    std::optional<base::Error> request_error;
    if (auto answer = http::Send(
            ctx, {.host = host, .method = "POST", .target = token_path, .body = request, .options = options})) {
      body = std::move(answer->body);
    } else {
      request_error = answer.error();
      // A non-2xx answer may still carry the state of the login.
      if (const auto* http = answer.error().As<http::HTTPError>()) body = http->Body();
    }

    if (body.empty()) {
      if (request_error) return base::Fail(pollFailed(*request_error));
      return base::Fail("decode oauth token response: empty response");
    }
    auto token = decodeToken(body);
    if (!token) {
      if (request_error) return base::Fail(pollFailed(*request_error));
      return base::Fail(base::Error::Prefix("decode oauth token response", token.error()));
    }
    if (!token->access_token.empty()) return token;

    const std::string& state = token->status.empty() ? token->error : token->status;
    if (state == "slow_down") {
      wait = clampedSeconds(wait.count() + kSlowDownSeconds);
    } else if (state == "access_denied" || state == "denied") {
      return base::Fail("oauth login denied");
    } else if (state == "expired_token" || state == "expired") {
      return base::Fail("oauth login expired");
    } else if (state.empty()) {
      if (request_error) return base::Fail(pollFailed(*request_error));
    } else if (state != "authorization_pending" && state != "pending") {
      if (request_error) return base::Fail(pollFailed(*request_error));
      return base::Fail("oauth login failed with status " + base::Quote(state));
    }
    QUARN_TRY(clock.sleep(ctx, wait));
  }
}

base::Result<config::HostEntry> oauthDeviceLogin(const http::Context& ctx, std::ostream& err,
                                                 const config::AuthInfo& auth, const std::string& host,
                                                 const std::string& provider, bool insecure, const Clock& clock) {
  if (!auth.login || auth.login->type != "oauth_device") {
    return base::Fail("auth.login with type oauth_device is required for --auth-type oauth");
  }
  const config::AuthLogin& login = *auth.login;
  const std::string provider_hint(base::TrimSpace(provider));

  nlohmann::ordered_json start = {{"hostname", host}};
  if (!provider_hint.empty()) start["provider"] = provider_hint;
  auto answer = http::Send(
      ctx,
      {.host = host, .method = "POST", .target = login.start_path, .body = start, .options = flowOptions(insecure)});
  if (!answer) return base::Fail(base::Error::Prefix("start oauth login", answer.error()));
  auto started = decodeStart(answer->body);
  if (!started) return base::Fail(base::Error::Prefix("decode oauth start response", started.error()));
  if (started->device_code.empty()) return base::Fail("oauth start response missing device_code");
  const std::string& address =
      started->verification_uri_complete.empty() ? started->verification_uri : started->verification_uri_complete;
  if (address.empty()) return base::Fail("oauth start response missing verification_uri");

  err << "Open this URL to authenticate: " << base::EscapeControls(address) << "\n";
  if (!started->user_code.empty()) err << "Code: " << base::EscapeControls(started->user_code) << "\n";
  err.flush();

  auto token = pollOAuthDeviceToken(ctx, host, login.token_path, started->device_code, started->interval,
                                    started->expires_in, insecure, clock);
  if (!token) return std::unexpected(token.error());

  config::HostEntry entry;
  entry.auth_type = "bearer";
  entry.login_type = "oauth_device";
  entry.login_provider = provider_hint;
  entry.oauth_token = token->access_token;
  entry.oauth_refresh_token = token->refresh_token;
  entry.oauth_expires_at = token->expires_in > 0 ? saturatingAdd(UnixSeconds(clock.now()), token->expires_in) : 0;
  entry.insecure = insecure;
  entry.user = userName(*token);
  return entry;
}

}  // namespace quarn::auth
