#include "kelpa/bundle.h"

#include "kelpa/bundle_normalize.h"
#include "kelpa/bundle_read.h"
#include "kelpa/github_bundle.h"

namespace kelpa {

using quarn::base::Fail;
using quarn::base::Result;

const SkillFile* NormalizedFiles::Find(std::string_view path) const {
  auto it = index.find(path);
  return it == index.end() ? nullptr : &files[it->second];
}

SkillBundle FSBundle(std::shared_ptr<const quarn::base::EmbeddedFS> fsys, std::string root) {
  SkillBundle b;
  b.kind_ = "fs";
  b.fsys_ = std::move(fsys);
  b.root_ = std::move(root);
  return b;
}

SkillBundle DirectoryBundle(std::string dir) {
  SkillBundle b;
  b.kind_ = "directory";
  b.dir_ = std::move(dir);
  return b;
}

SkillBundle FilesBundle(std::vector<SkillFile> files) {
  SkillBundle b;
  b.kind_ = "files";
  b.files_ = std::move(files);
  return b;
}

SkillBundle GitHubBundle(GitHubBundleOptions options) {
  SkillBundle b;
  b.kind_ = "github";
  b.github_ = std::move(options);
  return b;
}

Result<ResolvedBundle> ResolvedBundle::Resolve(const SkillBundle& bundle) {
  if (bundle.kind_ == "github") return resolveGitHubBundle(bundle.github_);
  Result<std::vector<SkillFile>> raw = Fail("missing skill bundle");
  if (bundle.kind_ == "fs") {
    raw = readFSBundleFiles(bundle.fsys_, bundle.root_);
  } else if (bundle.kind_ == "directory") {
    raw = readDirectoryBundleFiles(bundle.dir_);
  } else if (bundle.kind_ == "files") {
    raw = bundle.files_;
  }
  if (!raw) return std::unexpected(raw.error());
  auto files = normalizeSkillFiles(std::move(*raw));
  if (!files) return std::unexpected(files.error());
  ResolvedBundle out;
  out.files = std::move(*files);
  return out;
}

}  // namespace kelpa
