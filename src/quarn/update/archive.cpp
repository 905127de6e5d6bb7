#include "quarn/update/archive.h"

#include <algorithm>

#include "base/sys/temp_dir.h"
#include "base/text.h"
#include "quarn/update/libarchive.h"

namespace quarn::update {
namespace {

// Entries are matched by name only; their paths never become ours. An archive whose entries
// climb out of it or start at the root is refused all the same: no honest release has one.
bool unsafePath(std::string_view path) {
  if (path.starts_with('/')) return true;
  for (const std::string& element : base::Split(path, "/")) {
    if (element == "..") return true;
  }
  return false;
}

bool namesExecutable(std::string_view path, std::string_view cli_name) {
  const size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return base == cli_name ||
         (base.size() == cli_name.size() + 4 && base.starts_with(cli_name) && base.ends_with(".exe"));
}

}  // namespace

base::Result<base::TempFile> writeUpdatePayload(const ByteSource& source, unsigned mode) {
  auto file = base::TempFile::Create(base::SystemTempDir(), "quarn-update-bin-");
  if (!file) return std::unexpected(file.error());
  for (;;) {
    auto piece = source();
    if (!piece) return std::unexpected(piece.error());
    if (piece->empty()) break;
    QUARN_TRY(file->Write(*piece));
  }
  QUARN_TRY(file->Chmod((mode & 0777) != 0 ? mode & 0777 : 0755));
  QUARN_TRY(file->Close());
  return std::move(*file);
}

base::Result<base::TempFile> extractUpdateBinary(const std::string& path, ArchiveKind kind, std::string_view asset_name,
                                                 std::string_view cli_name, size_t limit) {
  const std::string label = base::EscapeControls(asset_name);
  auto reader = ArchiveReader::New();
  if (!reader) return base::Fail(base::Error::Prefix("read " + label, reader.error()));
  const ArchiveApi& api = reader->Api();
  struct archive* a = reader->Get();
  const auto readError = [&] { return base::Fail("read " + label + ": " + reader->ErrorText()); };
  const auto tooLarge = [&] { return base::Fail(label + " unpacks to more than " + FormatByteSize(limit)); };

  const int supported = kind == ArchiveKind::kTarGz ? std::min(api.support_filter_gzip(a), api.support_format_tar(a))
                                                    : api.support_format_zip_seekable(a);
  if (supported < ARCHIVE_WARN) return readError();
  if (api.open_filename(a, path.c_str(), 64 * 1024) != ARCHIVE_OK) return readError();
  if (kind == ArchiveKind::kTarGz && api.filter_code(a, 0) != ARCHIVE_FILTER_GZIP) {
    return base::Fail(label + " is not gzip-compressed");
  }

  size_t unpacked = 0;
  char buf[64 * 1024];
  const ByteSource entryData = [&]() -> base::Result<std::string_view> {
    const la_ssize_t n = api.read_data(a, buf, sizeof buf);
    if (n < 0) return readError();
    unpacked += static_cast<size_t>(n);
    if (unpacked > limit) return tooLarge();
    return std::string_view(buf, static_cast<size_t>(n));
  };
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = api.next_header(a, &entry);
    if (r == ARCHIVE_EOF) return base::Fail("archive does not contain " + base::Quote(cli_name));
    if (r < ARCHIVE_WARN) return readError();
    // The tar stream's own bytes, headers included: a bomb of empty entries stops here too.
    if (kind == ArchiveKind::kTarGz && api.filter_bytes(a, 0) > static_cast<la_int64_t>(limit)) return tooLarge();
    const char* raw_path = api.entry_pathname(entry);
    const std::string_view entry_path = raw_path != nullptr ? raw_path : "";
    if (unsafePath(entry_path)) {
      return base::Fail(label + " holds an entry with an unsafe path: " + base::Quote(entry_path));
    }
    const bool regular = api.entry_filetype(entry) == AE_IFREG;
    if (regular && api.entry_size_is_set(entry) != 0 && api.entry_size(entry) > static_cast<la_int64_t>(limit)) {
      return tooLarge();
    }
    if (regular && namesExecutable(entry_path, cli_name)) return writeUpdatePayload(entryData, api.entry_perm(entry));
    // Read rather than skipped, so that what a skipped entry unpacks to counts as well.
    for (;;) {
      auto piece = entryData();
      if (!piece) return std::unexpected(piece.error());
      if (piece->empty()) break;
    }
  }
}

base::Result<std::optional<base::TempFile>> updatePayloadPath(const std::string& download_path,
                                                              std::string_view asset_name, std::string_view cli_name,
                                                              size_t limit) {
  const std::string name = base::ToLower(asset_name);
  std::optional<ArchiveKind> kind;
  if (name.ends_with(".tar.gz") || name.ends_with(".tgz")) kind = ArchiveKind::kTarGz;
  if (name.ends_with(".zip")) kind = ArchiveKind::kZip;
  if (!kind) return std::optional<base::TempFile>();
  auto binary = extractUpdateBinary(download_path, *kind, asset_name, cli_name, limit);
  if (!binary) return std::unexpected(binary.error());
  return std::optional<base::TempFile>(std::move(*binary));
}

}  // namespace quarn::update
