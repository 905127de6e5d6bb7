// The checks of `__quarn verify` that run commands in-process against throw-away state: `auth
// status` on an empty configuration and `skill install` into an empty home.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::verify {

/// The directory name `skill install` gives this CLI's skill: the name lower-cased, letters
/// a-z and digits kept, each run of blanks, "-", "." and "_" one "-", everything else
/// dropped, no "-" at either end; "cli" when nothing is left.
[[nodiscard]] std::string skillName(std::string_view cli_name);

/// Builds a fresh root of the program for a manifest: the application hands verify its own.
using NewRootFn = std::function<std::unique_ptr<cli::Command>(std::shared_ptr<const config::Manifest> manifest)>;

/// `auth status` of a second root built by `new_root` from a copy of `manifest`, with the
/// configuration directory variable pointing at a fresh empty directory, must fail as not
/// authenticated. The variable, the active manifest (`manifest` again) and the directory are
/// put back whatever happens.
[[nodiscard]] base::Status verifyAuthStatusUnauthenticated(const std::shared_ptr<const config::Manifest>& manifest,
                                                           const NewRootFn& new_root);

/// `skill install --scope user --agent codex --yes`, run by `root` with HOME pointing at a
/// fresh directory and its output captured, must leave SKILL.md and .kelpa.json in
/// ~/.agents/skills/<skillName>. HOME, the root's arguments and streams, and the directory
/// are put back whatever happens.
[[nodiscard]] base::Status verifySkillInstall(cli::Command& root, const std::string& cli_name);

}  // namespace quarn::verify
