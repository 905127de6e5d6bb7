// The file-system writes that put a skill in place, behind one seam so tests can fail any step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kelpa {

/// Each operation fails with "<op> <path>: <reason>" in the system's words. A test
/// overrides one operation to fail where it wants and calls the real one otherwise.
class Disk {
 public:
  virtual ~Disk() = default;
  /// Creates `dir` and its missing parents with permissions 0755 (less the umask).
  virtual quarn::base::Status MakeDirs(const std::string& dir);
  /// Creates or truncates `path` (never through a symbolic link) with `mode` (less the
  /// umask; an existing file keeps its mode) and writes `data`.
  virtual quarn::base::Status WriteFile(const std::string& path, std::string_view data, uint32_t mode);
  virtual quarn::base::Status Rename(const std::string& from, const std::string& to);
  /// Removes `path` and everything below it without following links; nothing there is fine.
  virtual quarn::base::Status RemoveAll(const std::string& path);
};

}  // namespace kelpa
