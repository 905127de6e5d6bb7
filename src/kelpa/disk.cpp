#include "kelpa/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/sys/unique_fd.h"
#include "base/sys/write_all.h"

namespace kelpa {

using quarn::base::Fail;
using quarn::base::OSError;
using quarn::base::Status;

namespace {

Status makeDirs(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Fail(OSError("mkdir", dir, ENOTDIR));
  }
  if (const size_t slash = dir.find_last_of('/'); slash != std::string::npos) {
    std::string parent = dir.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    if (!parent.empty()) QUARN_TRY(makeDirs(parent));
  }
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail(OSError("mkdir", dir, errno));
  return {};
}

}  // namespace

Status Disk::MakeDirs(const std::string& dir) { return makeDirs(dir); }

Status Disk::WriteFile(const std::string& path, std::string_view data, uint32_t mode) {
  quarn::base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd.Valid()) return Fail(OSError("open", path, errno));
  if (const int err = quarn::base::WriteAll(fd.Get(), data); err != 0) return Fail(OSError("write", path, err));
  if (::close(fd.Release()) != 0) return Fail(OSError("close", path, errno));
  return {};
}

Status Disk::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(OSError("rename", from + " " + to, errno));
  return {};
}

Status Disk::RemoveAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return Fail(OSError("remove", path, ec.value()));
  return {};
}

}  // namespace kelpa
