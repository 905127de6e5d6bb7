// Putting the new executable in place of the old one with one atomic rename.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"

namespace quarn::update {

/// Replaces the file at `exe_path` (symbolic links resolved, so a link stays a link and its
/// target is replaced) with a copy of `new_path` that has the old file's permission bits.
/// The copy is staged as "." + file name + ".update-*" beside the target and renamed over
/// it; until that rename the old file is untouched, and on any failure the staged copy is
/// removed. Fails with "stat ...", "open ...", "create temporary file in ...", "write ...",
/// "chmod ...", "sync ...", "close ..." or "replace <target>: <reason>".
[[nodiscard]] base::Status ReplaceExecutableAt(const std::string& exe_path, const std::string& new_path);

/// ReplaceExecutableAt for the running executable, as the system names it. Fails as that
/// does, or with "find the running executable: <reason>".
[[nodiscard]] base::Status replaceExecutable(const std::string& new_path);

using ReplaceExecutableFn = std::function<base::Status(const std::string& new_path)>;

/// The operation the update command installs with: replaceExecutable unless a test
/// points it at a stand-in executable.
ReplaceExecutableFn& ReplaceExecutableSlot();

}  // namespace quarn::update
