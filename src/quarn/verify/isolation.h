// Process-wide state that verify's isolated checks change for a moment and put back on every path.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::verify {

/// A fresh directory in the system's temporary directory ($TMPDIR, else /tmp), removed with
/// everything in it when the object goes.
class ScopedTempDir {
 public:
  /// The directory `<tmp>/<prefix><random>`. Fails with "create temporary directory ...: ..."
  /// (a prefix holding "/" is refused: it would name another directory).
  static base::Result<std::unique_ptr<ScopedTempDir>> Create(std::string_view prefix);
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  explicit ScopedTempDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

/// An environment variable set for a while; its former value, or its absence, comes back when
/// the object goes.
class ScopedEnvVar {
 public:
  /// Fails with "set environment variable NAME: ..." when the name cannot be set (empty, or
  /// holding "=").
  static base::Result<std::unique_ptr<ScopedEnvVar>> Set(std::string name, const std::string& value);
  ~ScopedEnvVar();
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  ScopedEnvVar(std::string name, std::optional<std::string> old) : name_(std::move(name)), old_(std::move(old)) {}
  std::string name_;
  std::optional<std::string> old_;
};

/// The root's arguments, output and error output, sent to `out` for a second run of the tree
/// inside the running one; all three come back when the object goes.
class ScopedRootRun {
 public:
  ScopedRootRun(cli::Command& root, std::vector<std::string> args, std::ostream& out);
  ~ScopedRootRun();
  ScopedRootRun(const ScopedRootRun&) = delete;
  ScopedRootRun& operator=(const ScopedRootRun&) = delete;

 private:
  cli::Command& root_;
  std::vector<std::string> args_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace quarn::verify
