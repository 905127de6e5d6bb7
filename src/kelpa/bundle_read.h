// Reading the raw files of a bundle from a compiled-in file system or from a directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/embedded_fs.h"
#include "base/error.h"
#include "kelpa/bundle.h"

namespace kelpa {

/// The regular files below `root` of `fsys`, paths relative to the root, ignored names (and
/// what is below them) left out. The root is read without leading and trailing "/" ("" is
/// the top). Fails with "missing skill fs" without a file system, "invalid skill fs root"
/// for a root that is not a path inside one, and with the file system's errors.
[[nodiscard]] quarn::base::Result<std::vector<SkillFile>> readFSBundleFiles(
    const std::shared_ptr<const quarn::base::EmbeddedFS>& fsys, std::string_view root);

/// The regular files below `dir` on disk, as readFSBundleFiles reads a tree. Symbolic links
/// are passed over, never followed. Fails with "lstat/open/read <path>: <reason>".
[[nodiscard]] quarn::base::Result<std::vector<SkillFile>> readDirectoryBundleFiles(const std::string& dir);

}  // namespace kelpa
