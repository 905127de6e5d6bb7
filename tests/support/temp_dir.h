// Scoped temporary directories and environment variables for tests.
#pragma once

#include <optional>
#include <string>

namespace quarn::testing {

/// A fresh directory under $TMPDIR (or /tmp), removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& Path() const { return path_; }
  /// Path() + "/" + name.
  [[nodiscard]] std::string Join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// Sets (or, with nullopt, unsets) an environment variable and restores it on destruction.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// The whole contents of a file; "" when it cannot be read.
std::string ReadFile(const std::string& path);
/// Writes `data` to `path`, replacing it; aborts the test binary on failure.
void WriteFile(const std::string& path, const std::string& data);

}  // namespace quarn::testing
