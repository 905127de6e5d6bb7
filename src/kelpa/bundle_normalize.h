// Checking and ordering a bundle's file paths; the names a bundle never carries.
#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelpa/bundle.h"

namespace kelpa {

/// Whether a file or directory of this name is left out of bundles (with everything below
/// it): ".git", ".kelpa.json", ".DS_Store", editor leftovers ending in ".swp" or "~".
[[nodiscard]] bool skipName(std::string_view name);

/// Whether the file at `path` belongs in the bundle (true) or is dropped (false). Fails with
/// "invalid skill file path: <path>" for an empty path, a backslash, a leading "/", a drive
/// letter, or an empty, "." or ".." element met before any ignored one.
[[nodiscard]] quarn::base::Result<bool> normalizeBundlePath(std::string_view path);

/// The kept files sorted by path, modes reduced to their permission bits (0644 for none).
/// Fails as normalizeBundlePath does, or with "duplicate skill file: <path>".
[[nodiscard]] quarn::base::Result<NormalizedFiles> normalizeSkillFiles(std::vector<SkillFile> files);

}  // namespace kelpa
