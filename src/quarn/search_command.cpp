#include "quarn/search_command.h"

#include <ostream>

#include "base/text.h"
#include "catalog/search.h"
#include "cli/args.h"
#include "quarn/catalog_commands.h"
#include "quarn/version.h"

namespace quarn {
namespace {

class SearchCommand final : public cli::Command {
 public:
  bool json = false;
  int64_t limit = 20;
};

}  // namespace

std::unique_ptr<cli::Command> NewSearchCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto cmd = std::make_unique<SearchCommand>();
  cmd->use = "search <query>";
  cmd->short_ = "Search generated commands";
  cmd->args = cli::MinimumNArgs(1);
  addJSONFlag(*cmd, &cmd->json, "Emit search results JSON");
  cmd->Flags().Int("limit", "", 20, "Maximum number of results", &cmd->limit);
  cmd->run = [manifest](cli::Command& c, const std::vector<std::string>& args) -> base::Status {
    auto& o = static_cast<SearchCommand&>(c);
    // Hidden operations are never offered: there is no switch for them here.
    const auto results = catalog::SearchCatalog(c.Root(), base::Join(args, " "), manifest->cli.name,
                                                VersionInfo().version, false, {}, o.limit);
    if (o.json) {
      writeJSON(c, results);
      return {};
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (i > 0) c.Out() << '\n';
      writeCommandSummary(c, results[i].command);
    }
    return {};
  };
  return cmd;
}

}  // namespace quarn
