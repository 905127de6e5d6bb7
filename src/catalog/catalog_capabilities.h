// Capability names of a CLI, kept as a comma-separated annotation on the root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace quarn::catalog {

/// Trimmed, non-empty, first occurrences only, ascending in byte order.
[[nodiscard]] std::vector<std::string> normalizeCapabilities(const std::vector<std::string>& names);
/// The raw names of "quarn.catalog.capabilities", split at commas; none for an absent command.
[[nodiscard]] std::vector<std::string> capabilitiesFromAnnotation(const cli::Command* cmd);

/// Adds `name` to the command's capabilities; does nothing for an absent command or empty name.
void AttachCapability(cli::Command* cmd, std::string_view name);
/// The command's capabilities, normalised.
[[nodiscard]] std::vector<std::string> Capabilities(const cli::Command* cmd);

}  // namespace quarn::catalog
