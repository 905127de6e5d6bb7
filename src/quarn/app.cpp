#include "quarn/app.h"

#include "auth/command.h"
#include "quarn/catalog_commands.h"
#include "quarn/meta_command.h"
#include "quarn/search_command.h"
#include "quarn/update/command.h"
#include "quarn/version.h"
#include "runtime/global_flags.h"
#include "runtime/run_context.h"

namespace quarn {
namespace {

std::string longHelp(const config::Manifest& m) {
  const std::string& name = m.cli.name;
  const std::string& head = m.cli.short_.empty() ? name : m.cli.short_;
  return head + "\n\nFor agents:\n  " + name + " commands --json           machine-readable command catalog\n  " +
         name + " commands show <path...>   precise spec for one command\n  " + name +
         " search \"<intent>\"         find commands by keyword\n";
}

}  // namespace

std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const config::Manifest> manifest, int err_fd,
                                     bool same_origin_redirects) {
  const config::Manifest& m = *manifest;
  // The run's context holds the global options' storage, so every command reads their values
  // from it rather than looking the root's flags up by name.
  auto context = std::make_shared<runtime::RunContext>(manifest);
  context->err_fd = err_fd;
  context->same_origin_redirects = same_origin_redirects;

  auto root = std::make_unique<cli::Command>();
  root->SetContext(context);
  root->use = m.cli.name;
  root->short_ = m.cli.short_;
  root->long_ = longHelp(m);
  root->version = VersionInfo().String();

  runtime::DeclareGlobalFlags(*root, context->options, m);

  root->AddGroup({"auth", "Authentication:"});
  root->AddGroup({"modules", "Modules:"});

  cli::Command& auth = root->AddCommand(auth::NewCommand(m));
  auth.group_id = "auth";
  auto login = auth::NewLoginCommand(m);
  login->hidden = true;
  root->AddCommand(std::move(login));
  root->AddCommand(NewCommandsCommand(manifest));
  root->AddCommand(NewSearchCommand(manifest));
  if (m.update.github) root->AddCommand(update::NewUpdateCommand(manifest));
  root->AddCommand(NewMetaCommand(manifest));
  return root;
}

std::string ErrorFormat(const cli::Command& root) {
  if (auto given = root.ScanFlagValue(runtime::kOutputFlag)) return *given;
  return runtime::ContextOf(root).options.output;
}

}  // namespace quarn
