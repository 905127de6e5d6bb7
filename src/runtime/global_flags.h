// The root's global options as flags: one declaration for the application and the roots its
// tests build, and what the catalog publishes of them.
#pragma once

#include <string_view>

#include "catalog/catalog.h"
#include "cli/command.h"
#include "config/manifest.h"
#include "runtime/run_context.h"

namespace quarn::runtime {

/// The output format's flag, which the top level reads from the line itself.
inline constexpr std::string_view kOutputFlag = "output";

/// Declares --hostname (its help names the manifest's host variable), -o/--output with the
/// format names as its completions, --jq, and the hidden --insecure and --debug as persistent
/// flags of `root` that write into `options`.
void DeclareGlobalFlags(cli::Command& root, GlobalOptions& options, const config::Manifest& manifest);

/// The catalog's output section for `root`: "table" by default, the format names, and the
/// filter flag when the root declares --jq.
[[nodiscard]] catalog::CatalogOutputFormats PublishedOutputFormats(const cli::Command& root);

}  // namespace quarn::runtime
