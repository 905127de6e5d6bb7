#include "quarn/update/install.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/os_error.h"
#include "base/sys/read_all.h"
#include "base/sys/temp_file.h"
#include "base/sys/unique_fd.h"

namespace quarn::update {
namespace {

base::Result<std::string> runningExecutable() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return base::Fail("find the running executable: " + base::ErrnoText(errno));
  return std::string(buf, static_cast<size_t>(n));
}

std::string resolveLinks(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real != nullptr ? std::string(real.get()) : path;
}

base::Status copyInto(int from_fd, const std::string& from_path, base::TempFile& to) {
  base::Status written;
  const int err = base::ReadPieces(from_fd, [&](std::string_view piece) {
    written = to.Write(piece);
    return written.has_value();
  });
  if (err != 0) return base::Fail(base::OSError("read", from_path, err));
  return written;
}

}  // namespace

base::Status ReplaceExecutableAt(const std::string& exe_path, const std::string& new_path) {
  const std::string target = resolveLinks(exe_path);
  struct stat old_stat {};
  if (::stat(target.c_str(), &old_stat) != 0) return base::Fail(base::OSError("stat", target, errno));
  const base::UniqueFd from(::open(new_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.Valid()) return base::Fail(base::OSError("open", new_path, errno));

  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto staged = base::TempFile::Create(dir, "." + name + ".update-");
  if (!staged) return std::unexpected(staged.error());
  QUARN_TRY(copyInto(from.Get(), new_path, *staged));
  QUARN_TRY(staged->Chmod(old_stat.st_mode & 0777));
  // On the disk before the rename, so a crash cannot leave an empty file in its place.
  QUARN_TRY(staged->Sync());
  QUARN_TRY(staged->Close());
  if (::rename(staged->Path().c_str(), target.c_str()) != 0) {
    return base::Fail("replace " + target + ": " + base::ErrnoText(errno));
  }
  staged->Keep();
  return {};
}

base::Status replaceExecutable(const std::string& new_path) {
  auto exe = runningExecutable();
  if (!exe) return std::unexpected(exe.error());
  return ReplaceExecutableAt(*exe, new_path);
}

ReplaceExecutableFn& ReplaceExecutableSlot() {
  static ReplaceExecutableFn slot = replaceExecutable;
  return slot;
}

}  // namespace quarn::update
