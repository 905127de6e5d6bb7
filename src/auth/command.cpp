#include "auth/command.h"

namespace quarn::auth {
namespace {

// Flag storage lives with the command that owns it.
class LoginCommand final : public cli::Command {
 public:
  std::string auth_type;
  std::string provider;
  bool with_token = false;
  bool device_auth = false;
  bool skip_validate = false;
};

base::Status notYet(cli::Command& cmd, const std::vector<std::string>&) {
  return base::Fail(cmd.CommandPath() + " is not available in this build yet");
}

}  // namespace

std::unique_ptr<cli::Command> NewLoginCommand(const config::Manifest& m) {
  auto login = std::make_unique<LoginCommand>();
  login->use = "login";
  login->short_ = "Authenticate with a host";
  cli::FlagSet& f = login->Flags();
  std::string type_help = m.auth.default_type.empty() ? "Authentication type: bearer (default), apikey, basic, oauth"
                                                      : "Authentication type: bearer, apikey, basic, oauth";
  f.String("auth-type", "", m.auth.default_type, type_help, &login->auth_type);
  f.String("provider", "", "", "OAuth provider hint passed to the service", &login->provider);
  f.Bool("with-token", "", false, "Read token/key from stdin", &login->with_token);
  f.Bool("device-auth", "", false, "Use OAuth device login", &login->device_auth);
  f.Bool("skip-validate", "", false, "Do not validate credentials against the server", &login->skip_validate);
  login->run = notYet;
  return login;
}

std::unique_ptr<cli::Command> NewCommand(const config::Manifest& m) {
  auto auth = std::make_unique<cli::Command>("auth", "Authenticate " + m.cli.name + " with a host");
  auth->AddCommand(NewLoginCommand(m));
  auto status = std::make_unique<cli::Command>("status", "View authentication status");
  status->run = notYet;
  auth->AddCommand(std::move(status));
  auto logout = std::make_unique<cli::Command>("logout", "Remove authentication for a host");
  logout->run = notYet;
  auth->AddCommand(std::move(logout));
  return auth;
}

}  // namespace quarn::auth
