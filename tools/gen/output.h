// Writes generated files into a directory, or checks that the directory already holds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "tools/gen/emit_table.h"

namespace telvio::gen {

/// Tells which files under the output directory belong to the generator, so files of its
/// kind that it no longer produces count as stale while hand-written neighbours are left alone.
using OwnedPredicate = std::function<bool(const std::string& relativePath)>;

/// The differences between `files` and the directory: missing or changed files, then stale ones,
/// each as "changed: <path>", "missing: <path>" or "stale: <path>", in path order.
[[nodiscard]] std::vector<std::string> Compare(const std::string& dir, const FileSet& files,
                                               const OwnedPredicate& owned);

/// Writes the files that differ and removes stale ones; unchanged files keep their times so
/// builds do not redo work. Fails with the first file that cannot be written or removed.
[[nodiscard]] quarn::base::Status Sync(const std::string& dir, const FileSet& files, const OwnedPredicate& owned);

}  // namespace telvio::gen
