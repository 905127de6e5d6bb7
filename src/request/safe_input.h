// Secrets as parameters: their -env/-file/-stdin companions, and the rule that decides whether
// a parameter was supplied.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "operation/command_spec.h"
#include "operation/operation_command.h"

namespace quarn::request {

/// Registers --F-env, --F-file and --F-stdin right after F when the parameter is sensitive.
void addSafeInputFlags(cli::Command& cmd, const operation::ParamSpec& p);
/// Reads companion flags into the parameters' string storage.
base::Status resolveSafeInputFlags(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params, operation::ValueTable& values);
/// Fails with `required flag(s) "F" not set` for a required sensitive parameter given no way.
base::Status validateRequiredSafeParams(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params, bool has_body);

/// Whether the parameter counts as supplied: its flag given, a default, or a companion given.
bool flagChangedOrDefault(const cli::Command& cmd, const operation::ParamSpec& p);
/// Name and flag of every supplied parameter.
std::map<std::string, bool> operationChangedFlags(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params);

}  // namespace quarn::request
