// The new executable within a downloaded asset: the asset itself, or taken out of its archive.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sys/temp_file.h"
#include "quarn/update/download.h"

namespace quarn::update {

/// The next piece of a byte stream; an empty piece at its end.
using ByteSource = std::function<base::Result<std::string_view>()>;

/// Copies `source` into a new temporary file "quarn-update-bin-*" of base::SystemTempDir() with
/// the permission bits `mode` (0755 when 0) and closes it. A failure removes the file and
/// returns the source's error, "write ...", "chmod ..." or "close ...".
[[nodiscard]] base::Result<base::TempFile> writeUpdatePayload(const ByteSource& source, unsigned mode);

enum class ArchiveKind { kTarGz, kZip };

/// Copies the first regular file whose base name is `cli_name` or `cli_name`.exe out of the
/// archive at `path` (entries in the tar stream's order, or the zip's directory order) with
/// writeUpdatePayload and its permission bits. Nothing is written by an entry's own name.
/// Fails with `archive does not contain "telvio"`; with "<asset> holds an entry with an
/// unsafe path: ..." for an absolute path or one with a ".." element met before the match;
/// "<asset> is not gzip-compressed"; "<asset> unpacks to more than <limit>" once entry
/// data (and, for tar, headers) read exceed `limit`; "read <asset>: <reason>" for an archive
/// libarchive cannot read.
[[nodiscard]] base::Result<base::TempFile> extractUpdateBinary(const std::string& path, ArchiveKind kind,
                                                               std::string_view asset_name, std::string_view cli_name,
                                                               size_t limit = kMaxUpdateAssetBytes);

/// The new executable for the asset downloaded to `download_path`: extracted when the
/// asset's name ends in ".tar.gz" or ".tgz" (a gzip-compressed tar archive) or ".zip", in
/// any case; nullopt when the download itself is the executable.
[[nodiscard]] base::Result<std::optional<base::TempFile>> updatePayloadPath(const std::string& download_path,
                                                                            std::string_view asset_name,
                                                                            std::string_view cli_name,
                                                                            size_t limit = kMaxUpdateAssetBytes);

}  // namespace quarn::update
