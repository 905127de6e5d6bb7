// `__quarn verify`: checks that the generated CLI keeps the contract agents and scripts rely on.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"
#include "quarn/verify/isolated.h"
#include "quarn/verify/report.h"

namespace quarn::verify {

/// Runs every check against the tree under `root`, in the report's order: root help, catalog
/// schema and JSON, a non-empty catalog, each visible entry, `auth status` on an empty
/// configuration, and, when the root declares the capabilities, the skill install and the
/// workflow commands. A failed check never stops the others; the isolated ones run roots that
/// `new_root` builds.
[[nodiscard]] VerifyReport verifyGenerated(cli::Command& root, const std::shared_ptr<const config::Manifest>& manifest,
                                           const NewRootFn& new_root);

/// The `verify` command: prints the report as JSON (`--json` or not) and, when a check
/// failed, ends the process with exit code 1 and nothing more.
std::unique_ptr<cli::Command> NewVerifyCommand(std::shared_ptr<const config::Manifest> manifest, NewRootFn new_root);

}  // namespace quarn::verify
