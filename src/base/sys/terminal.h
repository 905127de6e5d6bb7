// Whether a descriptor is a terminal.
#pragma once

#include <unistd.h>

namespace quarn::base {

/// True when `fd` is open on a terminal; false for a negative descriptor.
[[nodiscard]] inline bool IsTerminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

}  // namespace quarn::base
