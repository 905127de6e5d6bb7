// One catalog entry per operation command: derived from its record, kept as an annotation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "cli/command.h"
#include "operation/command_spec.h"

namespace quarn::catalog {

/// The entry of an operation record mounted by `module`, with an empty path. Everything is
/// copied, the body shape as its compact JSON.
[[nodiscard]] CatalogCommand catalogCommand(std::string_view module, const operation::CommandSpec& spec);
/// How a response is read, as the catalog (and the dry run) publish it.
[[nodiscard]] CatalogOutput catalogOutput(const operation::OutputHints& hints);

/// The annotation text: the entry as compact JSON with "path": null.
[[nodiscard]] std::string encodeCatalogAnnotation(const CatalogCommand& entry);

/// The "quarn.catalog.command" annotation of an operation command until someone reads it: the
/// catalog takes the entry straight from the record instead of writing and re-reading its text.
class CatalogEntrySource final : public cli::LazyAnnotation {
 public:
  CatalogEntrySource(std::string_view module, const operation::CommandSpec& spec) : module_(module), spec_(&spec) {}
  [[nodiscard]] CatalogCommand Entry() const { return catalogCommand(module_, *spec_); }
  [[nodiscard]] std::string Text() const override { return encodeCatalogAnnotation(Entry()); }

 private:
  std::string module_;
  const operation::CommandSpec* spec_;
};

/// Stores the entry of `spec` under "quarn.catalog.command". The text is derived on first
/// read, so building the tree costs nothing; `spec` must live as long as `cmd` (the module's
/// table or a record the command keeps alive).
void AttachCatalogCommand(cli::Command& cmd, std::string_view module, const operation::CommandSpec& spec);

/// The command's decoded entry with `path` as its path; nothing when the command is absent,
/// carries no entry, or the text does not decode.
[[nodiscard]] std::optional<CatalogCommand> catalogCommandFromAnnotation(const cli::Command* cmd,
                                                                         const std::vector<std::string>& path);

}  // namespace quarn::catalog
