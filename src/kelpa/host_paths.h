// Where a host's skill directories are: "~/" and project-relative registry paths made absolute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelpa/host.h"

namespace kelpa {

struct Places {
  std::string home;
  std::string cwd;
};

/// Each argument when not empty, else $HOME and the process's working directory; either is
/// "" when it cannot be told, which leaves the paths below it relative.
[[nodiscard]] Places defaults(std::string home, std::string cwd);

/// "~/rest" below `home`; every other path ("~" alone and "/abs" included) below `cwd`.
/// The result is cleaned lexically.
[[nodiscard]] std::string expandHostPath(std::string_view path, std::string_view home, std::string_view cwd);

/// False only when nothing is at `path`; any other failure to look counts as present.
[[nodiscard]] bool exists(const std::string& path);

/// The host's candidate skill directories for the scope, as the registry writes them.
[[nodiscard]] const std::vector<std::string>& scopePaths(std::string_view scope, const Host& host);
/// The first candidate, expanded; "" when the host has none for the scope.
[[nodiscard]] std::string canonicalScopePath(std::string_view scope, std::string_view home, std::string_view cwd,
                                             const Host& host);
/// The first candidate that exists, else the first candidate, expanded; "" when there is none.
[[nodiscard]] std::string chooseScopePath(std::string_view scope, std::string_view home, std::string_view cwd,
                                          const Host& host);

}  // namespace kelpa
