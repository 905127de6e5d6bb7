// Putting a skill directory in place: written beside the target first, then swapped in, so a
// failure leaves the old copy or the new one, never a part or neither.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "base/error.h"
#include "kelpa/bundle.h"
#include "kelpa/disk.h"
#include "kelpa/metadata.h"

namespace kelpa {

/// Local time as "YYYYMMDDhhmmss." and nine digits of nanoseconds, naming the staging and
/// backup directories of one replacement.
[[nodiscard]] std::string stagingStamp(const timespec& now);

/// Creates `dir` (and missing parents, 0755) and writes each file below it with its mode.
[[nodiscard]] quarn::base::Status copySkillBundle(Disk& disk, const std::string& dir, const NormalizedFiles& files);

/// Installs the files and the metadata at `target`, where nothing is. They are written to
/// "<target>.kelpa-<stamp>" and renamed into place; a failure removes that directory again.
[[nodiscard]] quarn::base::Status copyManagedSkill(Disk& disk, const std::string& target, const NormalizedFiles& files,
                                                   const Metadata& metadata, const std::string& stamp);

/// An old copy that stayed behind its replacement.
struct OldCopy {
  std::string path;
  quarn::base::Error cause;  ///< why it could not be removed
};

/// Replaces what is at `target` with the files and the metadata: written to
/// "<target>.kelpa-<stamp>", the old directory moved to "<staging>-backup", the new one
/// moved in, the backup removed. When the last move fails the backup is moved back. Either
/// way no staging directory stays behind. Fails only when the new copy is not in place; a
/// backup that cannot be removed after it is comes back as the value.
[[nodiscard]] quarn::base::Result<std::optional<OldCopy>> replaceManagedSkill(Disk& disk, const std::string& target,
                                                                              const NormalizedFiles& files,
                                                                              const Metadata& metadata,
                                                                              const std::string& stamp);

}  // namespace kelpa
