#include "cli/help_command.h"

#include "base/text.h"

namespace quarn::cli {

std::unique_ptr<Command> NewHelpCommand() {
  auto help = std::make_unique<Command>("help [command]", "Help about any command");
  help->run = [](Command& cmd, const std::vector<std::string>& args) -> base::Status {
    Command& root = cmd.Root();
    auto found = root.Find(args);
    if (!found || (!args.empty() && found->first == &root)) {
      return base::Fail("unknown help topic " + base::Quote(base::Join(args, " ")));
    }
    cmd.Out() << found->first->HelpText();
    return {};
  };
  help->complete_args = [](Command& cmd, std::string_view) {
    std::vector<std::string> out;
    for (const auto& c : cmd.Root().Commands()) {
      if (c->IsAvailable()) out.push_back(c->Name());
    }
    return out;
  };
  return help;
}

}  // namespace quarn::cli
