// The application root: global flags, command groups and the framework commands.
#pragma once

#include <memory>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

/// Builds the root command; its run context carries `manifest`, the global options, `err_fd`
/// and `same_origin_redirects` (see runtime::RunContext).
std::unique_ptr<cli::Command> NewApp(std::shared_ptr<const config::Manifest> manifest, int err_fd = -1,
                                     bool same_origin_redirects = false);

/// The output format the command line of a run of `root` asks for: read from the line itself,
/// since a parse error may stop before -o is reached and an unknown command before any flag.
std::string ErrorFormat(const cli::Command& root);

}  // namespace quarn
