#include "catalog/catalog_build.h"

#include <algorithm>

#include "catalog/catalog_capabilities.h"
#include "catalog/catalog_entry.h"

namespace quarn::catalog {
namespace {

// The children in the framework's listing order, by name.
std::vector<const cli::Command*> childrenByName(const cli::Command& cmd) {
  std::vector<const cli::Command*> out;
  for (const auto& child : cmd.Commands()) out.push_back(child.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const cli::Command* a, const cli::Command* b) { return a->Name() < b->Name(); });
  return out;
}

}  // namespace

bool catalogPathLess(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // std::string compares bytes as unsigned values, as memcmp does.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

void walkCatalog(const cli::Command& cmd, const std::vector<std::string>& parent_path, bool include_hidden,
                 std::vector<CatalogCommand>& out) {
  std::vector<std::string> path = parent_path;
  if (cmd.Parent() != nullptr) path.push_back(cmd.Name());
  if (auto entry = catalogCommandFromAnnotation(&cmd, path)) {
    if (!entry->hidden || include_hidden) out.push_back(std::move(*entry));
  }
  // The framework's hidden mark plays no part; only the entry's own counts.
  for (const cli::Command* child : childrenByName(cmd)) walkCatalog(*child, path, include_hidden, out);
}

Catalog BuildCatalog(const cli::Command& root, const std::string& name, const std::string& version,
                     bool include_hidden, const std::vector<std::string>& extra_capabilities) {
  Catalog catalog;
  catalog.cli.name = name.empty() ? root.Name() : name;
  catalog.cli.version = version;
  std::vector<std::string> capabilities = extra_capabilities;
  for (std::string& c : Capabilities(&root)) capabilities.push_back(std::move(c));
  catalog.cli.capabilities = normalizeCapabilities(capabilities);
  walkCatalog(root, {}, include_hidden, catalog.commands);
  auto less = [](const CatalogCommand& a, const CatalogCommand& b) { return catalogPathLess(a.path, b.path); };
  // The walk visits children by name, which is already path order unless names repeat.
  if (!std::is_sorted(catalog.commands.begin(), catalog.commands.end(), less)) {
    std::stable_sort(catalog.commands.begin(), catalog.commands.end(), less);
  }
  return catalog;
}

const cli::Command* findChildCommand(const cli::Command& cmd, const std::string& word) {
  for (const cli::Command* child : childrenByName(cmd)) {
    if (child->Name() == word) return child;
    if (std::find(child->aliases.begin(), child->aliases.end(), word) != child->aliases.end()) return child;
  }
  return nullptr;
}

std::optional<CatalogCommand> findCatalogShortcut(const cli::Command& root, const std::string& word,
                                                  const std::string& name, const std::string& version,
                                                  bool include_hidden,
                                                  const std::vector<std::string>& extra_capabilities) {
  Catalog catalog = BuildCatalog(root, name, version, include_hidden, extra_capabilities);
  for (CatalogCommand& entry : catalog.commands) {
    for (const operation::CommandShortcut& s : entry.shortcuts) {
      if (s.use == word) return std::move(entry);
    }
  }
  return std::nullopt;
}

std::optional<CatalogCommand> FindCatalogCommand(const cli::Command& root, const std::vector<std::string>& words,
                                                 const std::string& name, const std::string& version,
                                                 bool include_hidden,
                                                 const std::vector<std::string>& extra_capabilities) {
  if (words.empty()) return std::nullopt;
  const cli::Command* cmd = &root;
  std::vector<std::string> path;
  for (const std::string& word : words) {
    cmd = findChildCommand(*cmd, word);
    if (cmd == nullptr) break;
    path.push_back(cmd->Name());
  }
  if (cmd != nullptr) {
    auto entry = catalogCommandFromAnnotation(cmd, path);
    if (entry && (!entry->hidden || include_hidden)) return entry;
  }
  if (words.size() != 1) return std::nullopt;
  return findCatalogShortcut(root, words.front(), name, version, include_hidden, extra_capabilities);
}

}  // namespace quarn::catalog
