// Assembling the catalog from the command tree, and finding one entry by path or shortcut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"

namespace quarn::catalog {

/// Word by word in byte order; a path that is a prefix of another comes first.
[[nodiscard]] bool catalogPathLess(const std::vector<std::string>& a, const std::vector<std::string>& b);

/// Appends the entries of `cmd` and its subtree, depth first, each with its path below the root.
/// Entries marked hidden are kept only with `include_hidden`.
void walkCatalog(const cli::Command& cmd, const std::vector<std::string>& parent_path, bool include_hidden,
                 std::vector<CatalogCommand>& out);

/// The catalog of every entry under `root`, sorted by path. An empty `name` means the root's
/// name; capabilities are `extra_capabilities` and the root's own, normalised. The output
/// section is left to the program, which knows its formats.
[[nodiscard]] Catalog BuildCatalog(const cli::Command& root, const std::string& name, const std::string& version,
                                   bool include_hidden, const std::vector<std::string>& extra_capabilities = {});

/// The first child, in name order, whose name or one of whose aliases is `word`.
[[nodiscard]] const cli::Command* findChildCommand(const cli::Command& cmd, const std::string& word);

/// The entry that a single word names as a shortcut, searched in catalog order.
[[nodiscard]] std::optional<CatalogCommand> findCatalogShortcut(const cli::Command& root, const std::string& word,
                                                                const std::string& name, const std::string& version,
                                                                bool include_hidden,
                                                                const std::vector<std::string>& extra_capabilities);

/// The entry at the command path `words` (aliases allowed, the path coming back canonical), or
/// for a single word the operation of the shortcut of that name. Nothing for no words, an
/// unknown path, a command without an entry, or a hidden entry unless `include_hidden`.
[[nodiscard]] std::optional<CatalogCommand> FindCatalogCommand(const cli::Command& root,
                                                               const std::vector<std::string>& words,
                                                               const std::string& name, const std::string& version,
                                                               bool include_hidden,
                                                               const std::vector<std::string>& extra_capabilities = {});

}  // namespace quarn::catalog
