// The ownership file (".kelpa.json") inside every installed skill directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "base/error.h"
#include "kelpa/disk.h"

namespace kelpa {

inline constexpr const char* kMetadataFile = ".kelpa.json";
/// A metadata file larger than this is not ours: what the program writes is a few hundred bytes.
inline constexpr size_t kMetadataSizeLimit = 64 * 1024;

struct Metadata {
  int64_t schema_version = 0;
  std::string app_id;  ///< the application that installed the directory: its owner
  std::string skill_name;
  std::string source;  ///< "bundled" or "github"
  std::string hash;    ///< contentHash of the installed files
  std::string source_id;
  std::string version;
  std::map<std::string, std::string> provenance;

  bool operator==(const Metadata&) const = default;
};

struct MetadataRead {
  Metadata metadata;
  bool exists = false;  ///< something is at the directory's path
  bool parsed = false;  ///< its metadata file was read and understood
};

/// The metadata of the directory at `dir`. Unknown keys are ignored and missing ones left
/// empty; a file that cannot be read, is not JSON or has a key of the wrong type is not
/// parsed, and neither is one that is a symbolic link, is not a regular file or is larger
/// than kMetadataSizeLimit: a cloned tree can carry any of them, and a link could claim a
/// directory for this application with a file from anywhere.
[[nodiscard]] MetadataRead readMetadata(const std::string& dir);

/// The file's text: two-blank indentation, keys in the order of Metadata (empty source id,
/// version and provenance left out), a final line feed.
[[nodiscard]] std::string metadataText(const Metadata& metadata);

/// Writes the metadata file into `dir` with permissions 0644, schema version 1 and source
/// "bundled" when none is given.
[[nodiscard]] quarn::base::Status writeMetadata(Disk& disk, const std::string& dir, Metadata metadata);

}  // namespace kelpa
