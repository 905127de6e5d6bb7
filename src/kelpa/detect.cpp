#include "kelpa/detect.h"

#include <algorithm>

#include "kelpa/host_paths.h"

namespace kelpa {

bool isGenericDetectPath(std::string_view marker) {
  return marker == "~/.agents" || marker == "~/.agents/skills" || marker == "~/.config/agents";
}

quarn::base::Result<std::vector<Host>> DetectHosts(const std::string& home, const std::string& cwd,
                                                   const std::string& hosts_file, std::string_view scope) {
  auto hosts = LoadHostSpec(hosts_file);
  if (!hosts) return std::unexpected(hosts.error());
  const Places at = defaults(home, cwd);
  std::vector<Host> found;
  for (Host& h : *hosts) {
    // Later markers are never consulted: they are the shared ones.
    if (h.detect.empty() || isGenericDetectPath(h.detect.front())) continue;
    if (exists(expandHostPath(h.detect.front(), at.home, at.cwd))) found.push_back(std::move(h));
  }
  if (!scope.empty()) {
    std::vector<std::pair<std::string, Host>> keyed;
    for (Host& h : found) keyed.emplace_back(canonicalScopePath(scope, at.home, at.cwd, h), std::move(h));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
    });
    found.clear();
    for (auto& [path, h] : keyed) found.push_back(std::move(h));
  }
  return found;
}

}  // namespace kelpa
