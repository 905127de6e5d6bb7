// `commands`, `commands show` and `commands schema`: the catalog for agents and scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "catalog/catalog.h"
#include "catalog/search.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

std::unique_ptr<cli::Command> NewCommandsCommand(std::shared_ptr<const config::Manifest> manifest);

/// Registers the boolean --json flag, so it reads the same on every catalog command.
void addJSONFlag(cli::Command& cmd, bool* value, std::string help);
/// The entry's path, then its summary and its method and path template when they are set.
void writeCommandSummary(cli::Command& cmd, const catalog::CatalogCommand& entry);
/// The value as two-space indented JSON and a line feed on the command's output (whether it
/// arrives is checked when the output is flushed, once for every command).
void writeJSON(cli::Command& cmd, const nlohmann::ordered_json& value);
void writeJSON(cli::Command& cmd, const catalog::Catalog& catalog);
void writeJSON(cli::Command& cmd, const catalog::CatalogCommand& entry);
void writeJSON(cli::Command& cmd, const std::vector<catalog::SearchResult>& results);

}  // namespace quarn
