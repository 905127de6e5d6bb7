// Archives written by libarchive for tests: tar (gzip-compressed or not) and zip, hostile ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn::testing {

/// One archive entry. Paths are stored exactly as given ("../x" and "/x" too).
struct ArchiveEntry {
  enum class Type { kFile, kDirectory, kSymlink };
  std::string path;
  std::string data;  ///< a file's content, a link's target
  unsigned mode = 0644;
  Type type = Type::kFile;
  /// A file entry of this many zero bytes instead of `data`: compressed archives that
  /// unpack far beyond their own size.
  uint64_t zeros = 0;
};

enum class ArchiveFormat { kTarGz, kTar, kZip };

/// The bytes of an archive holding `entries` in order; aborts the test binary on failure.
std::string BuildArchive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries);

/// "sha256:" and the lower-case hexadecimal SHA-256 of `bytes`, as GitHub publishes digests.
std::string GitHubDigest(const std::string& bytes);

}  // namespace quarn::testing
