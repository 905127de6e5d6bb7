// Temporary files of the update: made under unique names, gone again on every way out.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sys/unique_fd.h"

namespace quarn::update {

/// A file created under a unique name and open for writing, removed when the object goes
/// unless Keep() was called first.
class TempFile {
 public:
  /// Creates `dir`/`prefix` followed by a random part, with permission 0600. Fails with
  /// "create temporary file in <dir>: <reason>".
  [[nodiscard]] static base::Result<TempFile> Create(const std::string& dir, std::string_view prefix);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  [[nodiscard]] const std::string& Path() const { return path_; }

  /// Appends `bytes`. Fails with "write <path>: <reason>".
  [[nodiscard]] base::Status Write(std::string_view bytes);
  /// Sets the permission bits. Fails with "chmod <path>: <reason>".
  [[nodiscard]] base::Status Chmod(unsigned mode);
  /// Flushes the data to the disk. Fails with "sync <path>: <reason>".
  [[nodiscard]] base::Status Sync();
  /// Closes the file. Fails with "close <path>: <reason>".
  [[nodiscard]] base::Status Close();
  /// The file stays when the object goes: it has been renamed into its place.
  void Keep() { keep_ = true; }

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  base::UniqueFd fd_;
  bool keep_ = false;
};

}  // namespace quarn::update
