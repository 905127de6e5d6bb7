// Where a path really leads once the symbolic links on the way are followed, and whether one
// of them leads out of the directory the installer was asked to write below.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelpa {

/// One symbolic link met on the way.
struct LinkHop {
  std::string link;       ///< where the link is (the links before it followed)
  std::string points_to;  ///< where it leads, with the links in its own text followed too

  bool operator==(const LinkHop&) const = default;
};

struct ResolvedPath {
  std::string path;            ///< absolute and without links, as far as anything exists
  std::vector<LinkHop> links;  ///< in the order they were met
};

/// `path` with every symbolic link on it followed as the system would, its last element
/// included; what lies below the first element that does not exist is kept as written.
/// After 40 links the rest is kept as written too, and writes there fail as the system
/// decides.
/// A relative path (no home or working directory known) is returned as written.
[[nodiscard]] ResolvedPath resolvePath(const std::string& path);

/// The first link inside `root` that leads out of it, when `resolved` ends outside `root`
/// (both resolved). Nothing when it ends inside, or when no link took it out.
[[nodiscard]] std::optional<LinkHop> linkLeavingRoot(const ResolvedPath& resolved, const std::string& root);

}  // namespace kelpa
