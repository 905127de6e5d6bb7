// One catalog entry per operation command: derived from its record, kept as an annotation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "runtime/catalog.h"
#include "runtime/command_spec.h"

namespace quarn::runtime {

/// The entry of an operation record mounted by `module`, with an empty path. Everything is
/// copied, the body shape as its compact JSON.
[[nodiscard]] CatalogCommand catalogCommand(std::string_view module, const CommandSpec& spec);
/// How a response is read, as the catalog (and the dry run) publish it.
[[nodiscard]] CatalogOutput catalogOutput(const OutputHints& hints);

/// The annotation text: the entry as compact JSON with "path": null.
[[nodiscard]] std::string encodeCatalogAnnotation(const CatalogCommand& entry);

/// Stores the entry of `spec` under "quarn.catalog.command". The text is derived on first
/// read, so building the tree costs nothing; `spec` must live as long as `cmd` (the module's
/// table or the command's own copy).
void AttachCatalogCommand(cli::Command& cmd, std::string_view module, const CommandSpec& spec);

/// The command's decoded entry with `path` as its path; nothing when the command is absent,
/// carries no entry, or the text does not decode.
[[nodiscard]] std::optional<CatalogCommand> catalogCommandFromAnnotation(const cli::Command* cmd,
                                                                         const std::vector<std::string>& path);

}  // namespace quarn::runtime
