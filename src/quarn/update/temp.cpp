#include "quarn/update/temp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "base/os_error.h"

namespace quarn::update {

std::string SystemTempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

base::Result<TempFile> TempFile::Create(const std::string& dir, std::string_view prefix) {
  std::string path = dir;
  if (!path.ends_with('/')) path += '/';
  path += prefix;
  path += "XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return base::Fail(base::OSError("create temporary file in", dir, errno));
  return TempFile(std::move(path), fd);
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), keep_(std::exchange(other.keep_, true)) {}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!keep_) ::unlink(path_.c_str());
}

base::Status TempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Fail(base::OSError("write", path_, errno));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

base::Status TempFile::Chmod(unsigned mode) {
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) return base::Fail(base::OSError("chmod", path_, errno));
  return {};
}

base::Status TempFile::Sync() {
  if (::fsync(fd_) != 0) return base::Fail(base::OSError("sync", path_, errno));
  return {};
}

base::Status TempFile::Close() {
  if (::close(std::exchange(fd_, -1)) != 0) return base::Fail(base::OSError("close", path_, errno));
  return {};
}

}  // namespace quarn::update
