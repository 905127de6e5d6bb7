#include "auth/login.h"

#include <algorithm>
#include <ostream>

#include "auth/device_login.h"
#include "auth/secret_input.h"
#include "auth/validate.h"
#include "base/text.h"
#include "config/hosts.h"
#include "config/hosts_update.h"
#include "runtime/auth_scheme.h"
#include "runtime/run_context.h"

namespace quarn::auth {
namespace {

constexpr std::string_view kCertificateHint =
    "\n\nThe server uses a self-signed or non-standard certificate.\n"
    "Re-run with --insecure to skip TLS verification (the choice is persisted per host)";

// What TLS libraries say when the other side answers a handshake with something else,
// typically plain HTTP; --insecure cannot help there.
bool notTLS(std::string_view message) {
  static constexpr std::string_view kMarkers[] = {"wrong version number", "packet length too long", "unknown protocol",
                                                  "record layer failure"};
  if (message.find("tls:") == std::string_view::npos) return false;
  return std::ranges::any_of(kMarkers, [&](std::string_view m) { return message.find(m) != std::string_view::npos; });
}

std::string validationHint(std::string_view message, const std::string& host, bool insecure) {
  if (notTLS(message)) {
    return "\n\nThe server does not speak TLS on this port.\n"
           "If it serves plain HTTP, re-run with --hostname http://" + host;
  }
  if (!insecure && message.find("tls:") != std::string_view::npos) return std::string(kCertificateHint);
  return "";
}

// What the login is about, gathered before any credential is read.
struct Target {
  std::string host;
  std::string type;
  bool insecure = false;
};

base::Result<Target> chooseTarget(cli::Command& cmd, const LoginFlags& flags, base::Input& in) {
  std::string hostname = runtime::ContextOf(cmd).options.hostname;
  if (hostname.empty() && !flags.with_token) {
    cmd.Err() << "? Hostname: " << std::flush;
    auto answer = readTrimmedLine(in);
    if (!answer) return std::unexpected(answer.error());
    hostname = std::move(*answer);
  }
  if (hostname.empty()) return base::Fail("hostname is required (use --hostname)");
  auto host = config::ValidHostname(hostname);
  if (!host) return std::unexpected(host.error());

  Target t;
  t.host = std::move(*host);
  t.type = base::ToLower(base::TrimSpace(flags.auth_type));
  t.insecure = runtime::ContextOf(cmd).options.insecure;
  if (flags.device_auth) {
    // Only a type typed on the command line conflicts; a manifest default gives way.
    if (cmd.FlagChanged("auth-type") && t.type != "oauth") {
      return base::Fail("--device-auth cannot be used with --auth-type " + t.type);
    }
    t.type = "oauth";
  }
  return t;
}

base::Status readBasic(cli::Command& cmd, base::Input& in, config::HostEntry& entry) {
  cmd.Err() << "? Username: " << std::flush;
  auto user = readTrimmedLine(in);
  if (!user) return std::unexpected(user.error());
  if (user->empty()) return base::Fail("empty username");
  entry.basic_user = std::move(*user);
  // The password is always a prompt of its own, also under --with-token.
  auto password = readSecret(in, cmd.Err(), "Password", false);
  if (!password) return std::unexpected(password.error());
  entry.basic_password = std::move(*password);
  return {};
}

base::Status readAPIKey(cli::Command& cmd, base::Input& in, const LoginFlags& flags, const config::AuthInfo& auth,
                        config::HostEntry& entry) {
  auto key = readSecret(in, cmd.Err(), "API key", flags.with_token);
  if (!key) return std::unexpected(key.error());
  if (key->empty()) return base::Fail("empty API key");
  entry.api_key = std::move(*key);
  entry.api_key_header = auth.api_key_header;
  if (flags.with_token) return {};
  const std::string& shown = auth.api_key_header.empty() ? std::string("X-API-Key") : auth.api_key_header;
  cmd.Err() << "? Header name [" << shown << "]: " << std::flush;
  auto header = readTrimmedLine(in);
  if (!header) return std::unexpected(header.error());
  if (!header->empty()) entry.api_key_header = std::move(*header);
  return {};
}

// Fills `entry` with the credential of `target.type`.
base::Status readCredential(cli::Command& cmd, base::Input& in, const LoginFlags& flags, const LoginSettings& settings,
                            const Target& target, config::HostEntry& entry) {
  const std::string& type = target.type;
  if (type.empty() || type == "bearer") {
    auto token = readToken(in, cmd.Err(), flags.with_token);
    if (!token) return std::unexpected(token.error());
    if (token->empty()) return base::Fail("empty token");
    entry.oauth_token = std::move(*token);
    return {};
  }
  if (type == "basic") return readBasic(cmd, in, entry);
  if (type == "apikey") return readAPIKey(cmd, in, flags, settings.auth, entry);
  if (type == "oauth") {
    if (flags.with_token) return base::Fail("--with-token cannot be used with --auth-type oauth");
    auto device = oauthDeviceLogin(http::Context::Background(), cmd.Err(), settings.auth, target.host,
                                   flags.provider, target.insecure, settings.clock);
    if (!device) return std::unexpected(device.error());
    entry = std::move(*device);
    return {};
  }
  return base::Fail("unknown auth type: " + base::Quote(type) + " (use bearer, apikey, basic, or oauth)");
}

base::Status validate(cli::Command& cmd, const LoginSettings& settings, const Target& target,
                      config::HostEntry& entry) {
  auto authenticator = runtime::NewAuthFromHost(entry);
  if (!authenticator) return std::unexpected(authenticator.error());
  http::HostOptions options;
  options.insecure = target.insecure;
  auto user =
      validateWithAuth(http::Context::Background(), target.host, *authenticator, settings.auth.validate, options);
  if (!user) {
    std::string message = "credential validation failed against " + target.host + ": " + user.error().Message();
    message += validationHint(message, target.host, target.insecure);
    return base::Fail(base::Error::Wrap(std::move(message), user.error()));
  }
  if (!user->empty()) entry.user = std::move(*user);
  if (!entry.user.empty()) {
    cmd.Err() << "✓ Authenticated as " << base::EscapeControls(entry.user) << "\n" << std::flush;
  }
  return {};
}

}  // namespace

base::Status runLogin(cli::Command& cmd, const LoginFlags& flags, const LoginSettings& settings) {
  base::Input in = base::Input::ForStream(cmd.In());
  auto target = chooseTarget(cmd, flags, in);
  if (!target) return std::unexpected(target.error());

  config::HostEntry entry;
  entry.auth_type = target->type;
  entry.insecure = target->insecure;
  QUARN_TRY(readCredential(cmd, in, flags, settings, *target, entry));
  if (!flags.skip_validate) QUARN_TRY(validate(cmd, settings, *target, entry));

  auto update = config::HostsUpdate::Begin(runtime::ContextOf(cmd).manifest->cli);
  if (!update) return std::unexpected(update.error());
  update->Current().Set(target->host, std::move(entry));
  QUARN_TRY(update->Save());
  cmd.Err() << "✓ Logged in to " << target->host << "\n" << std::flush;
  return {};
}

}  // namespace quarn::auth
