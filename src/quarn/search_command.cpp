#include "quarn/search_command.h"

#include "cli/args.h"

namespace quarn {
namespace {

class SearchCommand final : public cli::Command {
 public:
  bool json = false;
  int limit = 20;
};

}  // namespace

std::unique_ptr<cli::Command> NewSearchCommand(std::shared_ptr<const config::Manifest>) {
  auto cmd = std::make_unique<SearchCommand>();
  cmd->use = "search <query>";
  cmd->short_ = "Search generated commands";
  cmd->args = cli::MinimumNArgs(1);
  cmd->Flags().Bool("json", "", false, "Emit search results JSON", &cmd->json);
  cmd->Flags().Int("limit", "", 20, "Maximum number of results", &cmd->limit);
  cmd->run = [](cli::Command& c, const std::vector<std::string>&) -> base::Status {
    return base::Fail(c.CommandPath() + " is not available in this build yet");
  };
  return cmd;
}

}  // namespace quarn
