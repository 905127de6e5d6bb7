// The file operations behind the hosts file: whole reads, private directories, atomic replacement.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::config {

/// The whole file; nullopt when it does not exist. Other failures: "open ..." or "read ...",
/// also "read PATH: not a regular file" for a pipe, device or directory in its place.
base::Result<std::optional<std::string>> ReadWholeFile(const std::string& path);

/// Creates `dir` and its missing parents with permission 0700; existing directories keep
/// their mode. Fails with "mkdir <dir>: ..." (also when a path part is not a directory).
base::Status MakePrivateDirs(const std::string& dir);

/// Replaces the file at `path` with `data`: written to a 0600 temporary beside it, synced and
/// renamed over it, so readers see the old or the new file, never a part; a failure leaves
/// the old file. A symbolic link at `path` stays a link and its target is replaced.
base::Status ReplaceFile(const std::string& path, const std::string& data);

}  // namespace quarn::config
