// One read-modify-write of the hosts file, serialised with every other process that writes it.
#pragma once

#include <string>

#include "base/error.h"
#include "base/sys/unique_fd.h"
#include "config/hosts.h"

namespace quarn::config {

/// Holds an exclusive advisory lock (flock) on "<hosts file>.lock" beside the hosts file,
/// and the record read afresh under it. Another writer waits in Begin() until this one is
/// destroyed, then reads what this one saved, so two commands never undo each other's
/// change. Readers take no lock: a save replaces the file in one rename.
///
///   auto update = HostsUpdate::Begin(cli);
///   if (!update) return std::unexpected(update.error());
///   update->Current().Set(host, entry);
///   return update->Save();
class HostsUpdate {
 public:
  /// Begin(HostsPath(cli)); its errors are returned unchanged.
  static base::Result<HostsUpdate> Begin(const CLIInfo& cli);
  /// Creates the file's directory (0700) and its lock file (0600) when missing, waits for
  /// the lock, then reads the file. Fails with "mkdir ...", "lock <lock file>: <reason>"
  /// or the errors of LoadHostsFrom.
  static base::Result<HostsUpdate> Begin(std::string path);

  HostsUpdate(HostsUpdate&& other) noexcept;
  HostsUpdate& operator=(HostsUpdate&&) = delete;
  HostsUpdate(const HostsUpdate&) = delete;
  HostsUpdate& operator=(const HostsUpdate&) = delete;
  /// Releases the lock.
  ~HostsUpdate();

  /// The file as it was when the lock was taken, with this update's changes.
  [[nodiscard]] Hosts& Current() { return hosts_; }
  /// Saves Current() (Hosts::Save) while the lock is still held.
  [[nodiscard]] base::Status Save() const { return hosts_.Save(); }

 private:
  HostsUpdate(base::UniqueFd lock, Hosts hosts) : lock_(std::move(lock)), hosts_(std::move(hosts)) {}
  base::UniqueFd lock_;
  Hosts hosts_;
};

}  // namespace quarn::config
