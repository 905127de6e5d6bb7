#include "auth/status.h"

#include <ostream>

#include "base/text.h"
#include "base/utf8.h"
#include "runtime/errors.h"
#include "runtime/run_context.h"

namespace quarn::auth {
namespace {

std::string maskedCredential(const config::HostEntry& e) {
  if (e.auth_type == "apikey") return maskSecret(e.api_key);
  if (e.auth_type == "basic") return base::EscapeControls(e.basic_user) + ":****";
  return maskSecret(e.oauth_token);
}

}  // namespace

std::string maskSecret(std::string_view secret) {
  if (secret.size() <= 8) return "****";
  // The last four characters, never part of one: a cut UTF-8 sequence shows as garbage.
  std::string_view tail = secret;
  size_t kept = 0;
  for (int i = 0; i < 4 && kept < tail.size(); ++i) kept += base::DecodeLastRune(tail.substr(0, tail.size() - kept)).size;
  return "****" + base::EscapeControls(tail.substr(tail.size() - kept));
}

void printStatus(std::ostream& out, std::string_view label, const config::HostEntry& e, std::string_view cli_name) {
  const std::string user =
      e.user.empty() ? "(unknown — run `" + std::string(cli_name) + " auth login` to validate)" : e.user;
  out << base::EscapeControls(label) << "\n";
  out << "  ✓ Logged in as " << base::EscapeControls(user) << "\n";
  out << "  ✓ Auth: " << (e.auth_type.empty() ? std::string("bearer") : e.auth_type) << "\n";
  out << "  ✓ Credential: " << maskedCredential(e) << "\n";
  if (!e.login_type.empty()) {
    out << "  ✓ Login: " << e.login_type;
    if (!e.login_provider.empty()) out << " (" << e.login_provider << ")";
    out << "\n";
  }
}

base::Status runStatus(cli::Command& cmd) {
  const runtime::RunContext& run = runtime::ContextOf(cmd);
  const std::string& cli_name = run.manifest->cli.name;
  const std::string& hostname = run.options.hostname;
  auto hosts = config::LoadHosts(run.manifest->cli);
  if (!hosts) return std::unexpected(hosts.error());
  const std::vector<std::string> names = hosts->Names();
  if (names.empty()) return base::Fail(runtime::NewNotAuthenticatedError(cli_name));

  std::ostream& out = cmd.Out();
  if (!hostname.empty()) {
    auto entry = hosts->Get(hostname);
    if (!entry) return base::Fail("not logged in to " + hostname);
    printStatus(out, hostname, *entry, cli_name);
  } else {
    for (const std::string& name : names) printStatus(out, name, *hosts->Get(name), cli_name);
  }
  out.flush();
  return {};
}

}  // namespace quarn::auth
