// Reading a whole file from disk.
#pragma once

#include <string>

#include "base/error.h"

namespace quarn::base {

/// The whole file at `path`. Fails with "open <path>: <reason>" or "read <path>: <reason>".
[[nodiscard]] Result<std::string> ReadFile(const std::string& path);

}  // namespace quarn::base
