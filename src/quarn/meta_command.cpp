#include "quarn/meta_command.h"

#include "base/text.h"
#include "cli/args.h"
#include "cli/completion.h"
#include "quarn/app.h"
#include "quarn/verify/command.h"
#include "quarn/version.h"

namespace quarn {
namespace {

// The completion texts were written while the meta command was its own root; point them at
// the real program.
void rewriteLongHelp(cli::Command& cmd, const std::string& cli_name) {
  cmd.long_ = base::ReplaceAll(cmd.long_, "__quarn completion", cli_name + " __quarn completion");
  cmd.long_ = base::ReplaceAll(cmd.long_, "for __quarn", "for " + cli_name);
  for (const auto& child : cmd.Commands()) rewriteLongHelp(*child, cli_name);
}

}  // namespace

std::unique_ptr<cli::Command> NewMetaCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto meta = std::make_unique<cli::Command>("__quarn", "Quarn control commands");
  meta->hidden = true;

  auto version = std::make_unique<cli::Command>("version", "Print version information");
  version->run = [](cli::Command& cmd, const std::vector<std::string>&) -> base::Status {
    cmd.Out() << cmd.Root().use << " " << VersionInfo().String() << "\n";
    return {};
  };
  meta->AddCommand(std::move(version));
  meta->AddCommand(verify::NewVerifyCommand(manifest, [](auto m) { return NewApp(std::move(m)); }));

  cli::AddCompletionCommand(*meta);
  rewriteLongHelp(*meta, manifest->cli.name);
  return meta;
}

}  // namespace quarn
