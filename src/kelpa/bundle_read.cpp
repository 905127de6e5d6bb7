#include "kelpa/bundle_read.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/os_error.h"
#include "base/read_file.h"
#include "kelpa/bundle_normalize.h"

namespace kelpa {
namespace {

using quarn::base::Fail;
using quarn::base::OSError;
using quarn::base::Result;
using quarn::base::Status;

Result<std::vector<std::string>> sortedNames(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return Fail(OSError("open", dir, errno));
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) return Fail(OSError("read", dir, err));
  std::sort(names.begin(), names.end());
  return names;
}

// `dir` is a directory that lstat has seen; `rel` its path below the bundle root.
Status walkDirectory(const std::string& dir, const std::string& rel, std::vector<SkillFile>& out) {
  auto names = sortedNames(dir);
  if (!names) return std::unexpected(names.error());
  for (const std::string& name : *names) {
    if (skipName(name)) continue;
    const std::string path = dir + "/" + name;
    const std::string rel_path = rel.empty() ? name : rel + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return Fail(OSError("lstat", path, errno));
    if (S_ISDIR(st.st_mode)) {
      QUARN_TRY(walkDirectory(path, rel_path, out));
    } else if (S_ISREG(st.st_mode)) {
      auto contents = quarn::base::ReadFile(path);
      if (!contents) return std::unexpected(contents.error());
      out.push_back({rel_path, std::move(*contents), static_cast<uint32_t>(st.st_mode & 0777)});
    }
  }
  return {};
}

}  // namespace

Result<std::vector<SkillFile>> readFSBundleFiles(const std::shared_ptr<const quarn::base::EmbeddedFS>& fsys,
                                                 std::string_view root) {
  if (fsys == nullptr) return Fail("missing skill fs");
  while (root.starts_with('/')) root.remove_prefix(1);
  while (root.ends_with('/')) root.remove_suffix(1);
  const std::string top = root.empty() ? "." : std::string(root);
  if (!quarn::base::EmbeddedFS::ValidPath(top)) return Fail("invalid skill fs root");

  std::vector<SkillFile> out;
  std::optional<quarn::base::Error> failed;
  auto walked = fsys->Walk(top, [&](const quarn::base::EmbeddedFS::Entry& e) {
    if (failed) return false;
    if (e.path == top) return true;
    if (skipName(e.name)) return false;
    if (e.dir) return true;
    auto contents = fsys->ReadFile(e.path);
    if (!contents) {
      failed = contents.error();
      return false;
    }
    out.push_back({top == "." ? e.path : e.path.substr(top.size() + 1), std::string(*contents), e.mode});
    return true;
  });
  if (!walked) return std::unexpected(walked.error());
  if (failed) return Fail(*failed);
  return out;
}

Result<std::vector<SkillFile>> readDirectoryBundleFiles(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return Fail(OSError("lstat", dir, errno));
  std::vector<SkillFile> out;
  // Like any other link, a link standing for the whole tree is not followed.
  if (S_ISDIR(st.st_mode)) QUARN_TRY(walkDirectory(dir, "", out));
  return out;
}

}  // namespace kelpa
