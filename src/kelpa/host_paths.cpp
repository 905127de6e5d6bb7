#include "kelpa/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/path.h"

namespace kelpa {

Places defaults(std::string home, std::string cwd) {
  if (home.empty()) {
    const char* env = std::getenv("HOME");
    home = env != nullptr ? env : "";
  }
  if (cwd.empty()) {
    if (char* here = ::getcwd(nullptr, 0)) {
      cwd = here;
      std::free(here);
    }
  }
  return {std::move(home), std::move(cwd)};
}

std::string expandHostPath(std::string_view path, std::string_view home, std::string_view cwd) {
  if (path.starts_with("~/")) return quarn::base::JoinPath({home, path.substr(2)});
  return quarn::base::JoinPath({cwd, path});
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

const std::vector<std::string>& scopePaths(std::string_view scope, const Host& host) {
  return scope == kScopeUser ? host.user_skills_dirs : host.project_skills_dirs;
}

std::string canonicalScopePath(std::string_view scope, std::string_view home, std::string_view cwd, const Host& host) {
  const auto& paths = scopePaths(scope, host);
  return paths.empty() ? "" : expandHostPath(paths.front(), home, cwd);
}

std::string chooseScopePath(std::string_view scope, std::string_view home, std::string_view cwd, const Host& host) {
  for (const std::string& candidate : scopePaths(scope, host)) {
    std::string dir = expandHostPath(candidate, home, cwd);
    if (exists(dir)) return dir;
  }
  return canonicalScopePath(scope, home, cwd, host);
}

}  // namespace kelpa
