// The checks of `__quarn verify` that read the command tree and its catalog: discovery commands
// in the root's help, the catalog against the tree and against `commands show`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "catalog/catalog.h"
#include "cli/command.h"

namespace quarn::verify {

/// The command reached from `cmd` by exact child names, word by word (aliases do not count);
/// null when a word names no child.
[[nodiscard]] const cli::Command* findCommand(const cli::Command& cmd, const std::vector<std::string>& words);

/// Trimmed, lower-cased, cut at the first ";" and trimmed again.
[[nodiscard]] std::string normalizedMediaType(std::string_view media_type);

/// The root is named `cli_name`, has `commands` and `search`, and its help and usage point
/// agents at them.
[[nodiscard]] base::Status verifyRootHelp(const cli::Command* root, const std::string& cli_name);

/// `commands schema` exists and the catalog carries the schema version readers expect.
[[nodiscard]] base::Status verifyCommandsSchema(const cli::Command& root, const catalog::Catalog& catalog);

/// The catalog reads back as one JSON document.
[[nodiscard]] base::Status verifyCommandsJSON(const catalog::Catalog& catalog);

/// The catalog has at least one entry.
[[nodiscard]] base::Status verifyCatalogNonEmpty(const catalog::Catalog& catalog);

/// One entry: a command at its path, the same entry from `commands show`, every catalog flag
/// on the command, and the flags a required body needs.
/// `cli_name` is the name `commands show` looks the entry up with.
[[nodiscard]] base::Status verifyCatalogEntry(const cli::Command& root, const std::string& cli_name,
                                              const catalog::CatalogCommand& entry);

}  // namespace quarn::verify
