// Operating-system failures in this program's words.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::base {

/// The system's reason for `err` in the lower-case style of our messages ("permission denied").
[[nodiscard]] std::string ErrnoText(int err);

/// "<op> <path>: <reason>" ("open /x: permission denied").
[[nodiscard]] Error OSError(std::string_view op, std::string_view path, int err);

}  // namespace quarn::base
