#include "config/hosts_update.h"

#include <fcntl.h>
#include <sys/file.h>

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
  base::UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.Valid()) return base::Fail(base::OSError("lock", lock_path, errno));
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return base::Fail(base::OSError("lock", lock_path, errno));
  }
  auto hosts = LoadHostsFrom(std::move(path));
  if (!hosts) return std::unexpected(hosts.error());
  return HostsUpdate(std::move(lock), std::move(*hosts));
}

HostsUpdate::HostsUpdate(HostsUpdate&& other) noexcept = default;

// Closing the only descriptor of the lock file releases the lock.
HostsUpdate::~HostsUpdate() = default;

}  // namespace quarn::config
