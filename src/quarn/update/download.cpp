#include "quarn/update/download.h"

#include <cctype>

#include "base/sha256.h"
#include "base/sys/temp_dir.h"
#include "base/text.h"
#include "quarn/update/release.h"

namespace quarn::update {

std::string FormatByteSize(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::string> sha256Digest(std::string_view digest) {
  const size_t colon = digest.find(':');
  if (colon == std::string_view::npos || base::ToLower(digest.substr(0, colon)) != "sha256") return std::nullopt;
  const std::string_view hex = digest.substr(colon + 1);
  if (hex.size() != 64) return std::nullopt;
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
  }
  return base::ToLower(hex);
}

base::Result<base::TempFile> downloadReleaseAsset(const http::Context& ctx, std::string_view asset_name,
                                                  const std::string& url, std::string_view expected_sha256,
                                                  const std::string& user_agent, size_t limit) {
  const std::string what = "download " + base::EscapeControls(asset_name);
  auto file = base::TempFile::Create(base::SystemTempDir(), "quarn-update-");
  if (!file) return std::unexpected(file.error());
  auto hash = base::Sha256::New();
  if (!hash) return base::Fail(base::Error::Prefix(what, hash.error()));

  http::Request req;
  req.method = "GET";
  req.url = url;
  req.header.Set("Accept", "application/octet-stream");
  req.header.Set("User-Agent", user_agent);
  size_t received = 0;
  req.body_sink = [&](int status, std::string_view piece) -> base::Status {
    if (status != 200) return {};
    received += piece.size();
    if (received > limit) return base::Fail("larger than " + FormatByteSize(limit));
    QUARN_TRY(file->Write(piece));
    return hash->Update(piece);
  };
  auto resp = NewUpdateClient().Do(ctx, std::move(req));
  if (!resp) return base::Fail(base::Error::Prefix(what, resp.error()));
  if (resp->status_code != 200) return base::Fail(what + ": server returned " + base::EscapeControls(resp->status));
  if (auto closed = file->Close(); !closed) return base::Fail(base::Error::Prefix(what, closed.error()));
  auto got = hash->FinishHex();
  if (!got) return base::Fail(base::Error::Prefix(what, got.error()));
  if (*got != expected_sha256) return base::Fail(what + ": sha256 mismatch");
  return std::move(*file);
}

}  // namespace quarn::update
