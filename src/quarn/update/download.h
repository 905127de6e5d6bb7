// The release asset downloaded to a temporary file, its SHA-256 checked as it streams in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sys/temp_file.h"
#include "http/context.h"

namespace quarn::update {

/// The most bytes an update asset may hold, downloaded and unpacked alike.
inline constexpr size_t kMaxUpdateAssetBytes = size_t{256} << 20;

/// "256 MiB" for whole mebibytes, else "1000 bytes".
[[nodiscard]] std::string FormatByteSize(size_t bytes);

/// The 64 lower-case hexadecimal digits of a digest written "sha256:" (in any case) and
/// hexadecimal for exactly 32 bytes; nullopt for anything else.
[[nodiscard]] std::optional<std::string> sha256Digest(std::string_view digest);

/// GETs `url` with Accept "application/octet-stream" (redirects followed) into a new
/// temporary file "quarn-update-*" of base::SystemTempDir(), hashing every piece as it is written.
/// The file is gone again unless the download succeeds and its SHA-256 equals
/// `expected_sha256`. Fails with "download <asset>: <reason>" for a transport failure, a
/// file that cannot be written or a body over `limit` bytes, "download <asset>: server
/// returned 404 Not Found" for any status but 200, and "download <asset>: sha256 mismatch".
[[nodiscard]] base::Result<base::TempFile> downloadReleaseAsset(const http::Context& ctx, std::string_view asset_name,
                                                                const std::string& url,
                                                                std::string_view expected_sha256,
                                                                const std::string& user_agent,
                                                                size_t limit = kMaxUpdateAssetBytes);

}  // namespace quarn::update
