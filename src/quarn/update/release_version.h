// Release versions: v1.4, 1.2.0-rc.1; parsed, cleaned and ordered for the update command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::update {

struct ReleaseVersion {
  int64_t major = 0;
  int64_t minor = 0;
  int64_t patch = 0;
  std::string pre_release;  ///< after the first "-"; empty when none
};

/// `text` trimmed, one leading lower-case "v" removed.
[[nodiscard]] std::string cleanVersion(std::string_view text);

/// The cleaned text split at its first "-" into a core of one to three "."-separated
/// decimal integers (a leading sign allowed, missing parts 0) and a pre-release part;
/// nullopt when the core is anything else ("dev", "1.2.3.4", "1..2").
[[nodiscard]] std::optional<ReleaseVersion> parseVersion(std::string_view text);

/// -1 when `current` is older than `latest`, 0 when equal, +1 when newer: cores compared
/// numerically; with equal cores a pre-release is older than none, and two pre-releases
/// compare byte by byte. Fails with `current version "dev" cannot be compared; ...` or
/// `latest version "x" cannot be compared` when one is not a version.
[[nodiscard]] base::Result<int> compareVersions(std::string_view current, std::string_view latest);

}  // namespace quarn::update
