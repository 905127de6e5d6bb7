#include "kelpa/skill_writer.h"

#include <fmt/format.h>
#include <signal.h>

#include "base/path.h"
#include "kelpa/host_paths.h"

namespace kelpa {
namespace {

using quarn::base::Status;

// Writes the skill into a fresh staging directory; on failure nothing of it stays.
Status stage(Disk& disk, const std::string& staging, const NormalizedFiles& files, const Metadata& metadata) {
  (void)disk.RemoveAll(staging);
  Status st = copySkillBundle(disk, staging, files);
  if (st) st = writeMetadata(disk, staging, metadata);
  if (!st) (void)disk.RemoveAll(staging);
  return st;
}

// Holds back the signals that end a process while a skill directory is put in place: an
// interrupt would leave a staging directory behind, or, between the two moves of a
// replacement, neither the old directory nor the new one. The work is a few small files.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, &old_);
  }
  ~DeferredSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t old_{};
};

}  // namespace

std::string stagingStamp(const timespec& now) {
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}.{:09}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec);
}

Status copySkillBundle(Disk& disk, const std::string& dir, const NormalizedFiles& files) {
  QUARN_TRY(disk.MakeDirs(dir));
  for (const SkillFile& f : files.files) {
    const std::string path = quarn::base::JoinPath({dir, f.path});
    if (const size_t slash = f.path.rfind('/'); slash != std::string::npos) {
      QUARN_TRY(disk.MakeDirs(quarn::base::JoinPath({dir, std::string_view(f.path).substr(0, slash)})));
    }
    QUARN_TRY(disk.WriteFile(path, f.contents, f.mode != 0 ? f.mode : 0644));
  }
  return {};
}

Status copyManagedSkill(Disk& disk, const std::string& target, const NormalizedFiles& files, const Metadata& metadata,
                        const std::string& stamp) {
  const std::string staging = target + ".kelpa-" + stamp;
  DeferredSignals deferred;
  QUARN_TRY(stage(disk, staging, files, metadata));
  Status moved = disk.Rename(staging, target);
  if (!moved) (void)disk.RemoveAll(staging);
  return moved;
}

quarn::base::Result<std::optional<OldCopy>> replaceManagedSkill(Disk& disk, const std::string& target,
                                                                const NormalizedFiles& files, const Metadata& metadata,
                                                                const std::string& stamp) {
  const std::string staging = target + ".kelpa-" + stamp;
  const std::string backup = staging + "-backup";
  DeferredSignals deferred;
  QUARN_TRY(stage(disk, staging, files, metadata));
  if (Status aside = disk.Rename(target, backup); !aside) {
    (void)disk.RemoveAll(staging);
    return std::unexpected(aside.error());
  }
  if (Status in = disk.Rename(staging, target); !in) {
    (void)disk.RemoveAll(staging);
    if (!exists(target) && exists(backup)) (void)disk.Rename(backup, target);
    return std::unexpected(in.error());
  }
  // The new copy is installed: an old one that will not go is the user's to delete, not a
  // failed install.
  if (Status removed = disk.RemoveAll(backup); !removed) return OldCopy{backup, removed.error()};
  return std::nullopt;
}

}  // namespace kelpa
