// From a module's table of operation records to group and leaf commands under the root.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "operation/command_spec.h"
#include "operation/operation_command.h"

namespace quarn::runtime {

/// One API area of a module as its table lists it.
struct ModuleGroup {
  /// The group as its records write it.
  std::string name;
  /// Whether a record of the group defines shortcuts; such groups are read when mounting.
  bool has_shortcuts = false;
  /// The group's records in table order, built on first call; they must outlive the tree.
  std::function<std::vector<const operation::CommandSpec*>()> records;
};

/// The addresses of `records`, in order.
inline std::vector<const operation::CommandSpec*> RecordPointers(const std::vector<operation::CommandSpec>& records) {
  std::vector<const operation::CommandSpec*> out;
  out.reserve(records.size());
  for (const operation::CommandSpec& r : records) out.push_back(&r);
  return out;
}

/// Builds one group command per API area and one leaf per record, then the shortcuts.
/// Fails on a name conflict or an invalid shortcut; nothing is attached then. A group's records
/// are read, and its leaves built, when something first looks inside the group, so a command
/// run pays only for the group it uses.
base::Status BuildFlat(cli::Command& root, const std::string& module, const std::vector<ModuleGroup>& groups);

/// The same for a table held as one list (grouped by the records' group texts, in order of
/// first appearance); `specs` must outlive the tree.
base::Status BuildFlat(cli::Command& root, const std::string& module, const std::vector<operation::CommandSpec>& specs);

/// The leaf command of one record, with its parameter and control flags; `spec` must outlive it.
std::unique_ptr<operation::OperationCommand> buildCmd(const operation::CommandSpec& spec);

/// `base`, else "quarn-<base>", else "quarn-<base>-2", "-3", ... whichever the command has free.
std::string controlFlagName(const cli::Command& cmd, std::string_view base);

/// Registers the parameter's flag over its storage in the value table; shell completion offers
/// its allowed values.
void bindParamFlag(cli::Command& cmd, operation::ValueTable& values, bool has_body, const operation::ParamSpec& p);

}  // namespace quarn::runtime
