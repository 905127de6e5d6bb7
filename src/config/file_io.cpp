#include "config/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/sys/read_all.h"
#include "base/sys/temp_file.h"
#include "base/sys/unique_fd.h"

namespace quarn::config {
namespace fs = std::filesystem;
using base::OSError;
namespace {

// The file a write to `path` should replace: symbolic links are followed, so a link
// (for example into a dotfiles repository) stays a link.
base::Result<fs::path> writeTarget(const fs::path& path) {
  fs::path target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::error_code ec;
    fs::path link = fs::read_symlink(target, ec);
    if (ec) return base::Fail("readlink " + target.string() + ": " + base::ErrnoText(ec.value()));
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return base::Fail("save " + path.string() + ": too many levels of symbolic links");
}

}  // namespace

base::Result<std::optional<std::string>> ReadWholeFile(const std::string& path) {
  // Non-blocking, so that a named pipe in the file's place is refused instead of waiting
  // for a writer; it has no effect on a regular file.
  const base::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.Valid()) {
    if (errno == ENOENT) return std::optional<std::string>();
    return base::Fail(OSError("open", path, errno));
  }
  struct stat st{};
  if (::fstat(f.Get(), &st) != 0) return base::Fail(OSError("read", path, errno));
  if (!S_ISREG(st.st_mode)) return base::Fail("read " + path + ": not a regular file");
  std::string data;
  if (const int err = base::ReadAll(f.Get(), data); err != 0) return base::Fail(OSError("read", path, err));
  return std::optional<std::string>(std::move(data));
}

base::Status MakePrivateDirs(const std::string& dir_text) {
  const fs::path dir(dir_text);
  if (dir.empty()) return {};
  fs::path cur;
  for (const auto& part : dir) {
    cur /= part;
    if (::mkdir(cur.c_str(), 0700) == 0 || errno == EEXIST) continue;
    int err = errno;
    struct stat st{};
    if (::stat(cur.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return base::Fail(OSError("mkdir", cur.string(), err));
  }
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0) return base::Fail(OSError("stat", dir.string(), errno));
  if (!S_ISDIR(st.st_mode)) return base::Fail("mkdir " + dir.string() + ": not a directory");
  return {};
}

base::Status ReplaceFile(const std::string& path, const std::string& data) {
  auto target = writeTarget(path);
  if (!target) return std::unexpected(target.error());
  const fs::path dir = target->parent_path();
  auto tmp = base::TempFile::Create(dir.string(), "." + target->filename().string() + ".tmp-");
  if (!tmp) return std::unexpected(tmp.error());
  QUARN_TRY(tmp->Chmod(0600));
  QUARN_TRY(tmp->Write(data));
  QUARN_TRY(tmp->Sync());
  QUARN_TRY(tmp->Close());
  if (::rename(tmp->Path().c_str(), target->c_str()) != 0) return base::Fail(OSError("rename", tmp->Path(), errno));
  tmp->Keep();
  // Make the rename itself durable; the new file is already in place if this fails.
  const base::UniqueFd d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.Valid()) ::fsync(d.Get());
  return {};
}

}  // namespace quarn::config
