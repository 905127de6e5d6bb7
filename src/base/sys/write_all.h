// Writing all of a buffer to a descriptor, through short writes and interruptions.
#pragma once

#include <string_view>

namespace quarn::base {

/// Writes every byte of `data` to `fd`. Returns 0, or the errno of the write that failed
/// (EIO when a write makes no progress).
[[nodiscard]] int WriteAll(int fd, std::string_view data) noexcept;

}  // namespace quarn::base
