#include "config/hosts_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "base/os_error.h"
#include "config/config_dir.h"
#include "config/file_io.h"

namespace quarn::config {

base::Result<HostsUpdate> HostsUpdate::Begin(const CLIInfo& cli) {
  auto path = HostsPath(cli);
  if (!path) return std::unexpected(path.error());
  return Begin(std::move(*path));
}

base::Result<HostsUpdate> HostsUpdate::Begin(std::string path) {
  QUARN_TRY(MakePrivateDirs(std::filesystem::path(path).parent_path().string()));
  // A lock file of its own: the hosts file is replaced by rename on every save, so a lock
  // on it would be left behind on the old inode. The lock file is never removed, for the
  // same reason.
  const std::string lock_path = path + ".lock";
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return base::Fail(base::OSError("lock", lock_path, errno));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    return base::Fail(base::OSError("lock", lock_path, err));
  }
  auto hosts = LoadHostsFrom(std::move(path));
  if (!hosts) {
    ::close(fd);
    return std::unexpected(hosts.error());
  }
  return HostsUpdate(fd, std::move(*hosts));
}

HostsUpdate::HostsUpdate(HostsUpdate&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)), hosts_(std::move(other.hosts_)) {}

HostsUpdate::~HostsUpdate() {
  // Closing the only descriptor of the lock file releases the lock.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace quarn::config
