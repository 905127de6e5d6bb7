#include "quarn/catalog_commands.h"

#include <ostream>

#include "base/json.h"
#include "base/text.h"
#include "catalog/catalog_build.h"
#include "catalog/catalog_json.h"
#include "cli/args.h"
#include "quarn/version.h"
#include "runtime/global_flags.h"

namespace quarn {
namespace {

class CatalogCmd final : public cli::Command {
 public:
  bool json = false;
  bool include_hidden = false;
};

CatalogCmd& self(cli::Command& cmd) { return static_cast<CatalogCmd&>(cmd); }

void emit(cli::Command& cmd, const std::string& text) {
  cmd.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::unique_ptr<CatalogCmd> newCatalogCommand(std::string use, std::string short_help, std::string json_help,
                                                  bool hidden_flag) {
  auto cmd = std::make_unique<CatalogCmd>();
  cmd->use = std::move(use);
  cmd->short_ = std::move(short_help);
  addJSONFlag(*cmd, &cmd->json, std::move(json_help));
  if (hidden_flag) cmd->Flags().Bool("include-hidden", "", false, "Include hidden commands", &cmd->include_hidden);
  return cmd;
}

std::unique_ptr<cli::Command> commandsCmd(std::shared_ptr<const config::Manifest> manifest) {
  auto cmd = newCatalogCommand("commands", "List generated commands", "Emit catalog JSON", true);
  cmd->run = [manifest](cli::Command& c, const std::vector<std::string>&) -> base::Status {
    CatalogCmd& o = self(c);
    catalog::Catalog catalog =
        catalog::BuildCatalog(c.Root(), manifest->cli.name, VersionInfo().version, o.include_hidden);
    catalog.output = runtime::PublishedOutputFormats(c.Root());
    if (o.json) {
      writeJSON(c, catalog);
      return {};
    }
    for (std::size_t i = 0; i < catalog.commands.size(); ++i) {
      if (i > 0) c.Out() << '\n';
      writeCommandSummary(c, catalog.commands[i]);
    }
    return {};
  };
  return cmd;
}

std::unique_ptr<cli::Command> commandsShowCmd(std::shared_ptr<const config::Manifest> manifest) {
  auto cmd = newCatalogCommand("show <path...>", "Show one generated command", "Emit command JSON", true);
  cmd->args = cli::MinimumNArgs(1);
  cmd->run = [manifest](cli::Command& c, const std::vector<std::string>& words) -> base::Status {
    CatalogCmd& o = self(c);
    auto entry =
        catalog::FindCatalogCommand(c.Root(), words, manifest->cli.name, VersionInfo().version, o.include_hidden);
    if (!entry) return base::Fail("generated command not found: " + base::Join(words, " "));
    if (o.json) {
      writeJSON(c, *entry);
      return {};
    }
    writeCommandSummary(c, *entry);
    if (!entry->flags.empty()) {
      std::ostream& out = c.Out();
      out << "\nFlags:\n";
      for (const catalog::CatalogFlag& f : entry->flags) {
        out << "  --" << f.flag << ' ' << f.type << (f.required ? " required" : "") << "  " << f.help << '\n';
      }
    }
    return {};
  };
  return cmd;
}

std::unique_ptr<cli::Command> commandsSchemaCmd() {
  auto cmd = newCatalogCommand("schema", "Print command catalog schema version", "Emit schema JSON", false);
  cmd->run = [](cli::Command& c, const std::vector<std::string>&) -> base::Status {
    if (self(c).json) {
      nlohmann::ordered_json j = nlohmann::ordered_json::object();
      j["catalog_schema_version"] = catalog::kCatalogSchemaVersion;
      writeJSON(c, j);
      return {};
    }
    c.Out() << "catalog schema " << catalog::kCatalogSchemaVersion << '\n';
    return {};
  };
  return cmd;
}

}  // namespace

void addJSONFlag(cli::Command& cmd, bool* value, std::string help) {
  cmd.Flags().Bool("json", "", false, std::move(help), value);
}

void writeCommandSummary(cli::Command& cmd, const catalog::CatalogCommand& entry) {
  std::ostream& out = cmd.Out();
  out << base::Join(entry.path, " ") << '\n';
  if (!entry.summary.empty()) out << "  " << entry.summary << '\n';
  if (!entry.http.method.empty() || !entry.http.path_template.empty()) {
    out << "  " << entry.http.method << ' ' << entry.http.path_template << '\n';
  }
}

void writeJSON(cli::Command& cmd, const nlohmann::ordered_json& value) {
  emit(cmd, base::WriteJsonIndented(value));
}

void writeJSON(cli::Command& cmd, const catalog::Catalog& catalog) {
  emit(cmd, catalog::CatalogJson(catalog, base::JsonLayout::kIndented) + '\n');
}

void writeJSON(cli::Command& cmd, const catalog::CatalogCommand& entry) {
  emit(cmd, catalog::CatalogCommandJson(entry, base::JsonLayout::kIndented) + '\n');
}

void writeJSON(cli::Command& cmd, const std::vector<catalog::SearchResult>& results) {
  emit(cmd, catalog::SearchResultsJson(results, base::JsonLayout::kIndented) + '\n');
}

std::unique_ptr<cli::Command> NewCommandsCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto commands = commandsCmd(manifest);
  commands->AddCommand(commandsShowCmd(manifest));
  commands->AddCommand(commandsSchemaCmd());
  return commands;
}

}  // namespace quarn
