#include "quarn/update/libarchive.h"

#include <string>

#include "base/shared_library.h"
#include "base/text.h"

namespace quarn::update {
namespace {

base::Status bindArchive(base::SharedLibrary& lib, ArchiveApi& a) {
  lib.Resolve("archive_read_new", a.read_new);
  lib.Resolve("archive_read_support_filter_gzip", a.support_filter_gzip);
  lib.Resolve("archive_read_support_format_tar", a.support_format_tar);
  lib.Resolve("archive_read_support_format_zip_seekable", a.support_format_zip_seekable);
  lib.Resolve("archive_read_open_filename", a.open_filename);
  lib.Resolve("archive_read_next_header", a.next_header);
  lib.Resolve("archive_read_data", a.read_data);
  lib.Resolve("archive_read_free", a.read_free);
  lib.Resolve("archive_error_string", a.error_string);
  lib.Resolve("archive_filter_bytes", a.filter_bytes);
  lib.Resolve("archive_filter_code", a.filter_code);
  lib.Resolve("archive_entry_pathname", a.entry_pathname);
  lib.Resolve("archive_entry_filetype", a.entry_filetype);
  lib.Resolve("archive_entry_perm", a.entry_perm);
  lib.Resolve("archive_entry_size", a.entry_size);
  lib.Resolve("archive_entry_size_is_set", a.entry_size_is_set);
  return lib.Check();
}

}  // namespace

base::Result<const ArchiveApi*> LoadArchive() {
  return base::LoadOnce<ArchiveApi>("libarchive.so.13", "libarchive", bindArchive);
}

base::Result<ArchiveReader> ArchiveReader::New() {
  auto api = LoadArchive();
  if (!api) return std::unexpected(api.error());
  struct archive* handle = (*api)->read_new();
  if (handle == nullptr) return base::Fail("libarchive: cannot create a reader");
  return ArchiveReader(*api, handle);
}

ArchiveReader::~ArchiveReader() {
  if (handle_ != nullptr) api_->read_free(handle_);
}

std::string ArchiveReader::ErrorText() const {
  const char* text = api_->error_string(handle_);
  return base::LowerSentenceStart(text != nullptr ? text : "unreadable archive");
}

}  // namespace quarn::update
