#include "quarn/catalog_commands.h"

#include "cli/args.h"

namespace quarn {
namespace {

class CatalogCommand final : public cli::Command {
 public:
  bool json = false;
  bool include_hidden = false;
};

base::Status notYet(cli::Command& cmd, const std::vector<std::string>&) {
  return base::Fail(cmd.CommandPath() + " is not available in this build yet");
}

std::unique_ptr<CatalogCommand> newCatalogCommand(std::string use, std::string short_help, std::string json_help,
                                                  bool hidden_flag) {
  auto cmd = std::make_unique<CatalogCommand>();
  cmd->use = std::move(use);
  cmd->short_ = std::move(short_help);
  cmd->Flags().Bool("json", "", false, std::move(json_help), &cmd->json);
  if (hidden_flag) cmd->Flags().Bool("include-hidden", "", false, "Include hidden commands", &cmd->include_hidden);
  cmd->run = notYet;
  return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> NewCommandsCommand(std::shared_ptr<const config::Manifest>) {
  auto commands = newCatalogCommand("commands", "List generated commands", "Emit catalog JSON", true);
  auto show = newCatalogCommand("show <path...>", "Show one generated command", "Emit command JSON", true);
  show->args = cli::MinimumNArgs(1);
  commands->AddCommand(std::move(show));
  commands->AddCommand(newCatalogCommand("schema", "Print command catalog schema version", "Emit schema JSON", false));
  return commands;
}

}  // namespace quarn
