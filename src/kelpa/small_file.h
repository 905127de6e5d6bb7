// Reading a small file from a tree someone else made, where a link, a device or a pipe may
// stand in for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelpa {

/// The contents of the regular file at `path` when it holds at most `limit` bytes. Nothing
/// when `path` is a symbolic link (never followed), is not a regular file, is larger, or
/// cannot be read. Opening never blocks and never opens a device.
[[nodiscard]] std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit);

}  // namespace kelpa
