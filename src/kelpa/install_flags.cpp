#include "kelpa/install_flags.h"

#include <algorithm>

#include "base/text.h"

namespace kelpa {

std::vector<std::string> splitFlagValues(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const std::string& v : values) {
    size_t start = 0;
    for (size_t i = 0; i <= v.size(); ++i) {
      if (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t' && v[i] != '\n') continue;
      if (i > start) out.push_back(v.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::pair<Scope, std::vector<ReportError>> ParseScopeFlag(std::string_view text) {
  if (text.empty() || text == kScopeUser) return {std::string(kScopeUser), {}};
  if (text == kScopeProject) return {std::string(kScopeProject), {}};
  return {std::string(kScopeUser), {{.flag = "scope", .reason = "invalid-scope", .value = std::string(text)}}};
}

std::pair<AgentSelector, std::vector<ReportError>> AgentSelectorFromFlags(const std::vector<std::string>& values) {
  const std::vector<std::string> tokens = splitFlagValues(values);
  if (tokens.empty()) return {AgentSelector{}, {}};
  if (std::find(tokens.begin(), tokens.end(), "*") != tokens.end()) {
    AgentSelector all{.mode = "*", .ids = {}};
    if (tokens.size() == 1) return {all, {}};
    return {all, {{.flag = "agent", .reason = "agent-star-must-be-alone", .value = quarn::base::Join(tokens, ",")}}};
  }
  AgentSelector explicit_ids{.mode = "explicit", .ids = {}};
  for (const std::string& t : tokens) {
    if (std::find(explicit_ids.ids.begin(), explicit_ids.ids.end(), t) == explicit_ids.ids.end()) {
      explicit_ids.ids.push_back(t);
    }
  }
  return {explicit_ids, {}};
}

InstallFlags ParseInstallFlags(std::string_view scope, bool scope_changed, const std::vector<std::string>& agents,
                               bool yes, bool dry_run, bool force) {
  InstallFlags f;
  auto [parsed_scope, scope_errors] = ParseScopeFlag(scope);
  auto [agent, agent_errors] = AgentSelectorFromFlags(agents);
  f.scope = std::move(parsed_scope);
  f.scope_explicit = !scope.empty() || scope_changed;
  f.agent = std::move(agent);
  f.yes = yes;
  f.dry_run = dry_run;
  f.force = force;
  f.errors = std::move(scope_errors);
  f.errors.insert(f.errors.end(), agent_errors.begin(), agent_errors.end());
  return f;
}

quarn::base::Status InstallFlagError(const InstallFlags& flags) {
  if (flags.errors.empty()) return {};
  return quarn::base::Fail("Invalid install flags.");
}

}  // namespace kelpa
