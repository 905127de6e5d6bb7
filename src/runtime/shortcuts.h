// Root-level shortcut commands: an operation with some parameters preset.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "operation/command_spec.h"

namespace quarn::runtime {

/// Checks every shortcut of the module against the taken root names and each other.
base::Status ValidateShortcuts(const std::vector<const operation::CommandSpec*>& specs, const std::vector<std::string>& taken);
/// Builds and attaches one root command per shortcut, in the "modules" group.
base::Status mountShortcuts(cli::Command& root, const std::vector<const operation::CommandSpec*>& specs);
/// The shortcut's name: a single word without surrounding blanks.
base::Result<std::string> shortcutName(const std::string& use, const std::string& operation_use);
/// The operation record with the shortcut's name and its presets as defaults.
base::Result<operation::CommandSpec> shortcutSpec(const std::string& use, const std::map<std::string, std::string>& params,
                                       const operation::CommandSpec& spec);
base::Status validateShortcutParamValue(const std::string& value, const operation::ParamSpec& p);
/// Names and aliases of the root's commands, then of the new group commands.
std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          const std::vector<std::unique_ptr<cli::Command>>& groups);

}  // namespace quarn::runtime
