#include "kelpa/selection.h"

#include <algorithm>

#include "kelpa/detect.h"
#include "kelpa/prompts.h"

namespace kelpa {

using quarn::base::Result;

Result<ScopeChoice> resolveWorkflowScope(quarn::base::Input& in, std::ostream& out, const Scope& scope,
                                         bool scope_explicit, bool prompting, const Scope& default_scope, bool yes,
                                         bool terminal) {
  const Scope fallback = default_scope.empty() ? std::string(kScopeUser) : default_scope;
  if (scope_explicit || !prompting) return ScopeChoice{scope.empty() ? fallback : scope, std::nullopt};
  if (yes) return ScopeChoice{fallback, std::nullopt};
  if (terminal) {
    auto answer = promptScopeSelection(in, out, fallback);
    if (!answer) return std::unexpected(answer.error());
    return ScopeChoice{*answer, std::nullopt};
  }
  InstallSelection failed{.action = "error"};
  failed.errors.push_back({.reason = "scope-selection-required"});
  return ScopeChoice{"", failed};
}

namespace {

InstallSelection failure(std::vector<ReportError> errors) {
  InstallSelection s{.action = "error"};
  s.errors = std::move(errors);
  return s;
}

InstallSelection failure(std::string reason) { return failure({{.reason = std::move(reason)}}); }

// The agent the program runs inside, plus the host every agent can read from.
InstallSelection currentAgentSelection(const std::string& current_agent, const std::vector<Host>& hosts, bool confirm) {
  ResolvedHosts resolved = ResolveHosts("explicit", {current_agent}, hosts);
  std::vector<std::string> ids = hostIDList(resolved.hosts);
  const bool has_universal = std::find(ids.begin(), ids.end(), "universal") != ids.end();
  if (!has_universal && hostsByID(hosts).contains("universal")) ids.push_back("universal");
  if (!resolved.errors.empty()) {
    InstallSelection s = failure(std::move(resolved.errors));
    s.host_ids = std::move(ids);
    return s;
  }
  return {.action = "install", .host_ids = std::move(ids), .confirm = confirm};
}

}  // namespace

Result<InstallSelection> ResolveInstallSelection(const std::string& home, const std::string& cwd,
                                                 const std::string& hosts_file, const Scope& scope,
                                                 const std::string& mode, const std::vector<std::string>& ids, bool yes,
                                                 bool terminal, const std::string& current_agent) {
  auto hosts = LoadHostSpec(hosts_file);
  if (!hosts) return std::unexpected(hosts.error());
  const bool confirm = terminal && !yes;
  const bool automatic = mode.empty() || mode == "auto";
  if (!current_agent.empty() && automatic) return currentAgentSelection(current_agent, *hosts, confirm);

  if (automatic) {
    auto found = DetectHosts(home, cwd, hosts_file, scope);
    if (!found) return std::unexpected(found.error());
    const std::vector<std::string> detected = hostIDList(*found);
    InstallSelection s;
    if (!terminal && !yes) {
      s = failure("agent-selection-required");
    } else if (yes) {
      s = detected.empty() ? failure("no-detected-hosts") : InstallSelection{.action = "install", .host_ids = detected};
    } else if (detected.size() == 1) {
      s = {.action = "install", .host_ids = detected, .confirm = true};
    } else {
      s = {.action = "select-agents", .choices = detected.empty() ? hostIDList(*hosts) : detected, .confirm = true};
    }
    s.detected = detected;
    return s;
  }
  if (mode == "*") return InstallSelection{.action = "install", .host_ids = hostIDList(*hosts), .confirm = confirm};

  ResolvedHosts resolved = ResolveHosts(mode, ids, *hosts);
  if (!resolved.errors.empty()) return failure(std::move(resolved.errors));
  return InstallSelection{.action = "install", .host_ids = hostIDList(resolved.hosts), .confirm = confirm};
}

}  // namespace kelpa
