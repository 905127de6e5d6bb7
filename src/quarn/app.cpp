#include "quarn/app.h"

#include "auth/command.h"
#include "quarn/catalog_commands.h"
#include "quarn/meta_command.h"
#include "quarn/search_command.h"
#include "quarn/update_command.h"
#include "quarn/version.h"
#include "output/jq_filter.h"
#include "output/output.h"

namespace quarn {
namespace {

// The root owns the storage of the global flags.
class AppRoot final : public cli::Command {
 public:
  std::string hostname;
  std::string output;
  std::string jq;
  bool insecure = false;
  bool debug = false;
};

std::string longHelp(const config::Manifest& m) {
  const std::string& name = m.cli.name;
  const std::string& head = m.cli.short_.empty() ? name : m.cli.short_;
  return head + "\n\nFor agents:\n  " + name + " commands --json           machine-readable command catalog\n  " +
         name + " commands show <path...>   precise spec for one command\n  " + name +
         " search \"<intent>\"         find commands by keyword\n";
}

}  // namespace

std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const config::Manifest> manifest) {
  config::Bind(manifest);
  const config::Manifest& m = *manifest;

  auto root = std::make_unique<AppRoot>();
  root->use = m.cli.name;
  root->short_ = m.cli.short_;
  root->long_ = longHelp(m);
  root->version = VersionInfo().String();

  cli::FlagSet& flags = root->PersistentFlags();
  flags.String("hostname", "", "", "Server hostname (overrides $" + m.cli.host_env + ")", &root->hostname);
  flags.String("output", "o", "table", "Output format: table|json|yaml|raw", &root->output);
  flags.String(std::string(output::kJqFlag), "", "", std::string(output::kJqFlagHelp), &root->jq);
  flags.Bool("insecure", "", false, "Skip TLS certificate verification for this invocation", &root->insecure).hidden = true;
  flags.Bool("debug", "", false, "Print HTTP request/response details to stderr", &root->debug).hidden = true;
  root->RegisterFlagCompletion("output", [](cli::Command&, std::string_view) { return output::FormatterNames(); });

  root->AddGroup({"auth", "Authentication:"});
  root->AddGroup({"modules", "Modules:"});

  cli::Command& auth = root->AddCommand(auth::NewCommand(m));
  auth.group_id = "auth";
  auto login = auth::NewLoginCommand(m);
  login->hidden = true;
  root->AddCommand(std::move(login));
  root->AddCommand(NewCommandsCommand(manifest));
  root->AddCommand(NewSearchCommand(manifest));
  if (m.update.github) root->AddCommand(NewUpdateCommand(manifest));
  root->AddCommand(NewMetaCommand(manifest));
  return root;
}

}  // namespace quarn
