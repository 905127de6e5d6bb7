// Skill bundles: where a skill's files come from, and the files once read and checked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/embedded_fs.h"
#include "base/error.h"

namespace kelpa {

/// One file given to or read for a bundle.
struct SkillFile {
  std::string path;  ///< relative to the bundle root, "/"-separated
  std::string contents;
  uint32_t mode = 0;  ///< only the permission bits count

  bool operator==(const SkillFile&) const = default;
};

/// The files of a bundle after normalisation: sorted by path in ascending byte order, each
/// with its permission bits (0644 when the source had none).
struct NormalizedFiles {
  std::vector<SkillFile> files;
  std::map<std::string, size_t, std::less<>> index;  ///< path -> position in `files`

  /// The file at exactly `path`, or null.
  [[nodiscard]] const SkillFile* Find(std::string_view path) const;
};

/// A directory of a GitHub repository at a ref.
struct GitHubBundleOptions {
  std::string owner;
  std::string repo;
  std::string path;  ///< the directory holding SKILL.md
  std::string ref;   ///< branch, tag or commit
};

/// Where a bundle comes from. A default-constructed bundle has no kind and fails to read
/// with "missing skill bundle".
class SkillBundle {
 public:
  SkillBundle() = default;
  /// "fs", "directory", "files", "github", or "" for none.
  [[nodiscard]] const std::string& Kind() const { return kind_; }

  friend SkillBundle FSBundle(std::shared_ptr<const quarn::base::EmbeddedFS> fsys, std::string root);
  friend SkillBundle DirectoryBundle(std::string dir);
  friend SkillBundle FilesBundle(std::vector<SkillFile> files);
  friend SkillBundle GitHubBundle(GitHubBundleOptions options);
  friend struct ResolvedBundle;

 private:
  std::string kind_;
  std::string dir_;
  std::shared_ptr<const quarn::base::EmbeddedFS> fsys_;
  std::string root_;
  std::vector<SkillFile> files_;
  GitHubBundleOptions github_;
};

/// The tree below `root` of a file system compiled into the executable.
[[nodiscard]] SkillBundle FSBundle(std::shared_ptr<const quarn::base::EmbeddedFS> fsys, std::string root);
/// The tree below a directory on disk; symbolic links are not followed.
[[nodiscard]] SkillBundle DirectoryBundle(std::string dir);
/// Files supplied in memory.
[[nodiscard]] SkillBundle FilesBundle(std::vector<SkillFile> files);
/// A directory of a GitHub repository, read at the commit its ref names.
[[nodiscard]] SkillBundle GitHubBundle(GitHubBundleOptions options);

/// A bundle read and normalised, with what the metadata file records about its origin.
struct ResolvedBundle {
  NormalizedFiles files;
  std::string source = "bundled";  ///< or "github"
  std::string source_id;           ///< empty but for GitHub bundles
  std::string version;
  std::map<std::string, std::string> provenance;

  /// Reads and normalises the bundle. Fails with "missing skill bundle" for a bundle
  /// without a kind, with the errors of the reader of its kind, and with those of
  /// normalizeSkillFiles.
  [[nodiscard]] static quarn::base::Result<ResolvedBundle> Resolve(const SkillBundle& bundle);
};

}  // namespace kelpa
