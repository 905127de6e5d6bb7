// Where the per-user configuration lives: an override variable, XDG_CONFIG_HOME, or ~/.config.
#pragma once

#include <string>

#include "base/error.h"
#include "config/manifest.h"

namespace quarn::config {

/// The configuration directory of the program `cli` describes, from its `config_dir` and
/// `config_dir_env`: the override variable's value as it is when set and non-empty,
/// else $XDG_CONFIG_HOME/<config_dir>, else <home>/.config/<config_dir>. The result is
/// a cleaned path. Fails when the home directory cannot be determined.
base::Result<std::string> ConfigDir(const CLIInfo& cli);

/// ConfigDir(cli) joined with "hosts.yml"; its errors are returned unchanged.
base::Result<std::string> HostsPath(const CLIInfo& cli);

}  // namespace quarn::config
