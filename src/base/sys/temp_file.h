// Temporary files made under unique names, gone again on every way out unless kept.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sys/unique_fd.h"

namespace quarn::base {

/// A file created under a unique name and open for writing, removed when the object goes
/// unless Keep() was called first.
class TempFile {
 public:
  /// Creates `dir`/`prefix` followed by a random part (`prefix` alone in the working
  /// directory when `dir` is empty), with permission 0600. Fails with "create temporary
  /// file in <dir or .>: <reason>".
  [[nodiscard]] static Result<TempFile> Create(const std::string& dir, std::string_view prefix);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  [[nodiscard]] const std::string& Path() const { return path_; }

  /// Appends `bytes`. Fails with "write <path>: <reason>".
  [[nodiscard]] Status Write(std::string_view bytes);
  /// Sets the permission bits. Fails with "chmod <path>: <reason>".
  [[nodiscard]] Status Chmod(unsigned mode);
  /// Flushes the data to the disk. Fails with "sync <path>: <reason>".
  [[nodiscard]] Status Sync();
  /// Closes the file. Fails with "close <path>: <reason>".
  [[nodiscard]] Status Close();
  /// The file stays when the object goes: it has been renamed into its place.
  void Keep() { keep_ = true; }

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  UniqueFd fd_;
  bool keep_ = false;
};

}  // namespace quarn::base
