// The root's global options as flags: one declaration for the application and the roots its
// tests build.
#pragma once

#include <string_view>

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

}  // namespace quarn::runtime
