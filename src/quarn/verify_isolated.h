// The checks of `__quarn verify` that run commands in-process against throw-away state: `auth
// status` on an empty configuration and `skill install` into an empty home.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn {

/// The directory name `skill install` gives this CLI's skill: the name lower-cased, letters
/// a-z and digits kept, each run of blanks, "-", "." and "_" one "-", everything else
/// dropped, no "-" at either end; "cli" when nothing is left.
[[nodiscard]] std::string skillName(std::string_view cli_name);

/// `auth status` of a second root built from a copy of `manifest`, with the configuration
/// directory variable pointing at a fresh empty directory, must fail as not authenticated.
/// The variable, the active manifest (`manifest` again) and the directory are put back
/// whatever happens.
[[nodiscard]] base::Status verifyAuthStatusUnauthenticated(const std::shared_ptr<const config::Manifest>& manifest);

/// `skill install --scope user --agent codex --yes`, run by `root` with HOME pointing at a
/// fresh directory and its output captured, must leave SKILL.md and .kelpa.json in
/// ~/.agents/skills/<skillName>. HOME, the root's arguments and streams, and the directory
/// are put back whatever happens.
[[nodiscard]] base::Status verifySkillInstall(cli::Command& root, const std::string& cli_name);

}  // namespace quarn
