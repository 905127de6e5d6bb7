// Small command trees for the verify tests: the real application root with hand-made
// operation leaves, so each test breaks exactly the part of the contract it is about.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_entry.h"
#include "config/manifest.h"
#include "quarn/app.h"

namespace quarn::testing {

inline std::shared_ptr<const config::Manifest> TestManifest(const std::string& yaml = "cli:\n  name: telvio\n") {
  auto m = config::Load(yaml);
  if (!m) return nullptr;
  return std::make_shared<const config::Manifest>(std::move(*m));
}

/// A root of the application, as the program hands verify its roots.
inline std::unique_ptr<cli::Command> AppRoot(std::shared_ptr<const config::Manifest> manifest) {
  return NewApp(std::move(manifest));
}

/// A catalog entry of an operation in `group`, its path left for the catalog to fill.
inline catalog::CatalogCommand Operation(const std::string& group, const std::string& use) {
  catalog::CatalogCommand e;
  e.kind = "operation";
  e.service = "telvio";
  e.group = group;
  e.use = use;
  e.summary = "Do " + use;
  e.http = {"GET", "/api/" + group, ""};
  e.auth.required = true;
  return e;
}

/// A leaf `group use` carrying `entry` as its catalog annotation and defining string flags
/// named `flags`; the group is created when missing.
inline cli::Command& AddOperation(cli::Command& root, const std::string& group, const catalog::CatalogCommand& entry,
                                  const std::vector<std::string>& flags) {
  cli::Command* parent = root.FindChild(group);
  if (parent == nullptr) parent = &root.AddCommand(std::make_unique<cli::Command>(group, group + " operations"));
  auto leaf = std::make_unique<cli::Command>(entry.use, entry.summary);
  auto storage = std::make_shared<std::vector<std::string>>(flags.size());
  for (size_t i = 0; i < flags.size(); ++i) leaf->Flags().String(flags[i], "", "", flags[i], &(*storage)[i]);
  leaf->KeepAlive(storage);
  leaf->run = [](cli::Command&, const std::vector<std::string>&) -> base::Status { return {}; };
  leaf->SetAnnotation(std::string(catalog::kCatalogCommandAnnotation), catalog::encodeCatalogAnnotation(entry));
  return parent->AddCommand(std::move(leaf));
}

}  // namespace quarn::testing
