#include "kelpa/targets.h"

#include <map>

#include "base/path.h"
#include "kelpa/detect.h"
#include "kelpa/host_paths.h"

namespace kelpa {

quarn::base::Result<Targets> ResolveInstallTargets(const std::string& home, const std::string& cwd,
                                                   const std::string& hosts_file, const std::string& mode,
                                                   const std::vector<std::string>& ids, const Scope& scope,
                                                   const std::string& skill_name) {
  auto registry = LoadHostSpec(hosts_file);
  if (!registry) return std::unexpected(registry.error());
  const Places at = defaults(home, cwd);

  Targets out;
  std::vector<Host> hosts;
  if (mode.empty() || mode == "auto") {
    auto found = DetectHosts(at.home, at.cwd, hosts_file, scope);
    if (!found) return std::unexpected(found.error());
    hosts = std::move(*found);
  } else {
    ResolvedHosts resolved = ResolveHosts(mode, ids, *registry);
    hosts = std::move(resolved.hosts);
    out.errors = std::move(resolved.errors);
  }

  const std::string root = resolvePath(scope == kScopeUser ? at.home : at.cwd).path;
  std::map<std::string, TargetGroup> by_dir;
  for (const Host& h : hosts) {
    const std::string dir = chooseScopePath(scope, at.home, at.cwd, h);
    if (dir.empty()) {
      out.errors.push_back({.host_id = h.id, .reason = "unsupported-scope", .scope = scope, .skill_name = skill_name});
      continue;
    }
    const ResolvedPath resolved = resolvePath(dir);
    const std::string target = quarn::base::JoinPath({resolved.path, skill_name});
    TargetGroup& group =
        by_dir.try_emplace(target, TargetGroup{.host_ids = {}, .skill_name = skill_name, .target_dir = target})
            .first->second;
    group.host_ids.push_back(h.id);
    if (!group.leaves_scope) group.leaves_scope = linkLeavingRoot(resolved, root);
  }
  for (auto& [dir, group] : by_dir) out.groups.push_back(std::move(group));
  return out;
}

}  // namespace kelpa
