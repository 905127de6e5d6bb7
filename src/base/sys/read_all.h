// Reading a descriptor to its end, piece by piece or into memory, through short reads and
// interruptions.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace quarn::base {

/// Hands each piece read from `fd` to `sink` until the end, or until `sink` returns false.
/// Returns 0, or the errno of the read that failed.
[[nodiscard]] int ReadPieces(int fd, const std::function<bool(std::string_view)>& sink);

/// Appends what `fd` holds up to its end to `data`, stopping early once `data` is longer
/// than `limit` (so a caller sees that a limit was passed without reading on). Returns 0,
/// or the errno of the read that failed. Throws std::bad_alloc when memory runs out.
[[nodiscard]] int ReadAll(int fd, std::string& data, std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace quarn::base
