// Deciding the install scope and the agents to install to, before anything is planned.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/input.h"
#include "kelpa/host.h"
#include "kelpa/report.h"

namespace kelpa {

struct InstallSelection {
  std::string action;                 ///< "install", "select-agents" or "error"
  std::vector<std::string> host_ids;  ///< "install": the hosts to install to
  std::vector<std::string> choices;   ///< "select-agents": the hosts to offer
  std::vector<std::string> detected;  ///< what detection found, when it ran
  bool confirm = false;               ///< ask before writing
  std::vector<ReportError> errors;    ///< "error": why

  bool operator==(const InstallSelection&) const = default;
};

/// The scope to install in, or the failed selection that ends the run.
struct ScopeChoice {
  Scope scope;
  std::optional<InstallSelection> failed;
};

/// The scope given explicitly (or any scope when `prompting` is off; empty means the
/// default, which is "user" when `default_scope` is empty); with `yes`, the default; on a
/// terminal, the answer to the scope prompt; otherwise a "scope-selection-required" failure.
/// Fails only when reading the answer fails.
[[nodiscard]] quarn::base::Result<ScopeChoice> resolveWorkflowScope(quarn::base::Input& in, std::ostream& out,
                                                                    const Scope& scope, bool scope_explicit,
                                                                    bool prompting, const Scope& default_scope,
                                                                    bool yes, bool terminal);

/// Which hosts to install to, from the agent choice (`mode`, `ids`), detection in `scope`,
/// `yes`, whether input is a terminal and the agent the program runs inside (if known).
/// Fails only as LoadHostSpec does.
[[nodiscard]] quarn::base::Result<InstallSelection> ResolveInstallSelection(
    const std::string& home, const std::string& cwd, const std::string& hosts_file, const Scope& scope,
    const std::string& mode, const std::vector<std::string>& ids, bool yes, bool terminal,
    const std::string& current_agent);

}  // namespace kelpa
