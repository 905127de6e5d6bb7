// The `skill install` flags in parsed form: scope, agent choice and switches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelpa/host.h"
#include "kelpa/report.h"

namespace kelpa {

/// Which agents to install to: Mode "auto" (none named: detect or ask), "*" (all hosts) or
/// "explicit" (`ids`, each once, in order of first mention).
struct AgentSelector {
  std::string mode = "auto";
  std::vector<std::string> ids;

  bool operator==(const AgentSelector&) const = default;
};

struct InstallFlags {
  Scope scope = std::string(kScopeUser);  ///< "user" when the flag is empty or invalid
  bool scope_explicit = false;            ///< the flag was given or has a value
  AgentSelector agent;
  bool yes = false;
  bool dry_run = false;
  bool force = false;
  std::vector<ReportError> errors;  ///< the scope's problem first, then the agents'
};

/// The non-empty pieces of all values, split at commas, blanks, tabs and line feeds.
[[nodiscard]] std::vector<std::string> splitFlagValues(const std::vector<std::string>& values);

/// "" and "user" give "user", "project" gives "project", exactly; anything else gives "user"
/// and an "invalid-scope" record.
[[nodiscard]] std::pair<Scope, std::vector<ReportError>> ParseScopeFlag(std::string_view text);

/// No pieces: "auto". "*" alone: "*"; "*" with others: "*" and an "agent-star-must-be-alone"
/// record holding all pieces joined by ",". Otherwise "explicit" with the pieces.
[[nodiscard]] std::pair<AgentSelector, std::vector<ReportError>> AgentSelectorFromFlags(
    const std::vector<std::string>& values);

[[nodiscard]] InstallFlags ParseInstallFlags(std::string_view scope, bool scope_changed,
                                             const std::vector<std::string>& agents, bool yes, bool dry_run,
                                             bool force);

/// Fails with "Invalid install flags." when the flags carry any problem.
[[nodiscard]] quarn::base::Status InstallFlagError(const InstallFlags& flags);

}  // namespace kelpa
