// `update`: replaces the running executable with the newest GitHub release.
#pragma once

#include <memory>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::update {

/// The `update` command of a manifest with an `update.github` block, with its --yes flag.
std::unique_ptr<cli::Command> NewUpdateCommand(std::shared_ptr<const config::Manifest> manifest);

/// Compares the build's version with the latest release of the manifest's repository and,
/// when the release is newer and the user agrees (or `skip_prompt`), downloads the asset the
/// pattern names, checks its SHA-256, takes the executable out of its archive and renames it
/// over the running one. Messages go to the command's output; temporary files are gone on
/// every way out.
[[nodiscard]] base::Status runGitHubUpdate(cli::Command& cmd, const config::Manifest& manifest, bool skip_prompt);

/// Asks "Update <name> from <current> to <tag>? [y/N] " on the command's output and reads
/// one line of its input: yes for "y" or "yes" in any case and with blanks around; no for
/// anything else, an empty line, the end of input or a failed read.
[[nodiscard]] bool confirmUpdate(cli::Command& cmd, std::string_view cli_name, std::string_view current,
                                 std::string_view tag);

}  // namespace quarn::update
