// From a module's table of operation records to group and leaf commands under the root.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "runtime/command_spec.h"
#include "runtime/operation_command.h"

namespace quarn::runtime {

/// Builds one group command per API area and one leaf per record, then the shortcuts.
/// Fails on a name conflict or an invalid shortcut; nothing is attached then. Leaves are built
/// when their group is first visited, so `specs` must outlive the tree (a module's table lives
/// for the whole process).
base::Status BuildFlat(cli::Command& root, const std::string& module, const std::vector<CommandSpec>& specs);

/// The leaf command of one record, with its parameter and control flags.
std::unique_ptr<OperationCommand> buildCmd(const CommandSpec& spec);

/// `base`, else "quarn-<base>", else "quarn-<base>-2", "-3", ... whichever the command has free.
std::string controlFlagName(const cli::Command& cmd, std::string_view base);

/// Registers the parameter's flag over its storage in the value table.
void bindParamFlag(cli::Command& cmd, ValueTable& values, bool has_body, const ParamSpec& p);

}  // namespace quarn::runtime
