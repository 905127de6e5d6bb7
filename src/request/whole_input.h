// Reading a whole file or stream into memory, within a size the machine can hold.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::request {

/// The most a whole input may hold by default: 1 GiB. An endless source (/dev/zero, a pipe
/// that never closes) then ends in an error instead of taking all the memory there is.
inline constexpr std::size_t kMaxWholeInput = std::size_t{1} << 30;

/// The file at `path`, whole; "-" is a file of that name. Fails with "open PATH: REASON",
/// "read PATH: REASON", "read PATH: larger than 1 GiB" (the limit, in the largest binary
/// unit that divides it) or "read PATH: too large to hold in memory".
[[nodiscard]] base::Result<std::string> ReadWholeFile(const std::string& path, std::size_t limit = kMaxWholeInput);

/// `in` up to its end, failing as ReadWholeFile does with `name` in place of the path
/// ("read stdin: input error" when the stream fails).
[[nodiscard]] base::Result<std::string> ReadWholeStream(std::istream& in, std::string_view name,
                                                        std::size_t limit = kMaxWholeInput);

}  // namespace quarn::request
