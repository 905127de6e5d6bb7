#include "auth/command.h"

#include "auth/login.h"
#include "auth/logout.h"
#include "auth/status.h"

namespace quarn::auth {
namespace {

// Flag storage and what the run needs from the manifest live with the command.
class LoginCommand final : public cli::Command {
 public:
  LoginFlags flags;
  LoginSettings settings;
};

}  // namespace

std::unique_ptr<cli::Command> NewLoginCommand(const config::Manifest& m, Clock clock) {
  auto login = std::make_unique<LoginCommand>();
  login->use = "login";
  login->short_ = "Authenticate with a host";
  login->settings = LoginSettings{m.auth, std::move(clock)};
  LoginFlags& flags = login->flags;
  cli::FlagSet& f = login->Flags();
  std::string type_help = m.auth.default_type.empty() ? "Authentication type: bearer (default), apikey, basic, oauth"
                                                      : "Authentication type: bearer, apikey, basic, oauth";
  f.String("auth-type", "", m.auth.default_type, type_help, &flags.auth_type);
  f.String("provider", "", "", "OAuth provider hint passed to the service", &flags.provider);
  f.Bool("with-token", "", false, "Read token/key from stdin", &flags.with_token);
  f.Bool("device-auth", "", false, "Use OAuth device login", &flags.device_auth);
  f.Bool("skip-validate", "", false, "Do not validate credentials against the server", &flags.skip_validate);
  LoginCommand* self = login.get();
  login->run = [self](cli::Command& cmd, const std::vector<std::string>&) {
    return runLogin(cmd, self->flags, self->settings);
  };
  return login;
}

std::unique_ptr<cli::Command> NewCommand(const config::Manifest& m, Clock clock) {
  auto auth = std::make_unique<cli::Command>("auth", "Authenticate " + m.cli.name + " with a host");
  auth->AddCommand(NewLoginCommand(m, std::move(clock)));
  auto status = std::make_unique<cli::Command>("status", "View authentication status");
  status->run = [](cli::Command& cmd, const std::vector<std::string>&) { return runStatus(cmd); };
  auth->AddCommand(std::move(status));
  auto logout = std::make_unique<cli::Command>("logout", "Remove authentication for a host");
  logout->run = [](cli::Command& cmd, const std::vector<std::string>&) { return runLogout(cmd); };
  auth->AddCommand(std::move(logout));
  return auth;
}

}  // namespace quarn::auth
