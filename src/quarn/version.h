// Version strings: build arguments first, then metadata captured from git at build time.
#pragma once

#include <string>

namespace quarn {

/// What the build knew about its source checkout.
struct BuildMetadata {
  bool present = false;
  std::string module_version;  // an exact tag, "" when none
  std::string revision;
  std::string commit_time;
  bool modified = false;
};

struct Version {
  std::string version;
  std::string commit;
  std::string date;
  /// "version (commit, date)".
  [[nodiscard]] std::string String() const;
};

/// Replaces each default whose argument is non-empty.
void SetVersionDefaults(const std::string& version, const std::string& commit, const std::string& date);
void SetBuildMetadata(const BuildMetadata& metadata);

/// The defaults as the build set them, without build metadata ("dev" for a version never given).
Version VersionDefaults();
/// The defaults, completed from build metadata where they are still unset.
Version VersionInfo();
/// The same resolution for explicit inputs.
Version ResolveVersion(Version defaults, const BuildMetadata& metadata);

}  // namespace quarn
