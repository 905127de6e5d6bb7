// libarchive opened on first use, behind a small reader handle: the update alone reads archives.
#pragma once

// The headers supply types and constants only: nothing links against libarchive, so
// no other command pays for loading it and its compression libraries.
#include <archive.h>
#include <archive_entry.h>

#include <utility>

#include "base/error.h"

namespace quarn::update {

/// The libarchive entry points the update calls, resolved with dlsym.
struct ArchiveApi {
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&archive_read_support_format_tar) support_format_tar = nullptr;
  decltype(&archive_read_support_format_zip_seekable) support_format_zip_seekable = nullptr;
  decltype(&archive_read_open_filename) open_filename = nullptr;
  decltype(&archive_read_next_header) next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_filter_bytes) filter_bytes = nullptr;
  decltype(&archive_filter_code) filter_code = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_perm) entry_perm = nullptr;
  decltype(&archive_entry_size) entry_size = nullptr;
  decltype(&archive_entry_size_is_set) entry_size_is_set = nullptr;
};

/// Loads libarchive.so.13 once per process; later calls return the same table or the same
/// "load libarchive: ..." error.
[[nodiscard]] base::Result<const ArchiveApi*> LoadArchive();

/// A libarchive read handle, freed on destruction.
class ArchiveReader {
 public:
  /// A fresh handle; fails when libarchive cannot be loaded or gives no handle.
  [[nodiscard]] static base::Result<ArchiveReader> New();
  ArchiveReader(ArchiveReader&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {}
  ArchiveReader& operator=(ArchiveReader&&) = delete;
  ~ArchiveReader();

  [[nodiscard]] const ArchiveApi& Api() const { return *api_; }
  [[nodiscard]] struct archive* Get() const { return handle_; }
  /// libarchive's account of the last failure, first letter in lower case as our messages
  /// write it ("truncated tar archive").
  [[nodiscard]] std::string ErrorText() const;

 private:
  ArchiveReader(const ArchiveApi* api, struct archive* handle) : api_(api), handle_(handle) {}
  const ArchiveApi* api_;
  struct archive* handle_;
};

}  // namespace quarn::update
