#include "base/sys/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/os_error.h"
#include "base/sys/write_all.h"

namespace quarn::base {

Result<TempFile> TempFile::Create(const std::string& dir, std::string_view prefix) {
  std::string path = dir;
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += prefix;
  path += "XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return Fail(OSError("create temporary file in", dir.empty() ? "." : dir, errno));
  return TempFile(std::move(path), fd);
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::move(other.fd_)), keep_(std::exchange(other.keep_, true)) {}

TempFile::~TempFile() {
  fd_.Reset();
  if (!keep_) ::unlink(path_.c_str());
}

Status TempFile::Write(std::string_view bytes) {
  if (const int err = WriteAll(fd_.Get(), bytes); err != 0) return Fail(OSError("write", path_, err));
  return {};
}

Status TempFile::Chmod(unsigned mode) {
  if (::fchmod(fd_.Get(), static_cast<mode_t>(mode)) != 0) return Fail(OSError("chmod", path_, errno));
  return {};
}

Status TempFile::Sync() {
  if (::fsync(fd_.Get()) != 0) return Fail(OSError("sync", path_, errno));
  return {};
}

Status TempFile::Close() {
  if (::close(fd_.Release()) != 0) return Fail(OSError("close", path_, errno));
  return {};
}

}  // namespace quarn::base
