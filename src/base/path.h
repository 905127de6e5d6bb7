// Lexical path helpers for "/"-separated file-system paths.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quarn::base {

/// The shortest path naming the same place, found lexically: repeated "/" become one, "."
/// elements go, ".." removes the element before it (and is dropped right after the root),
/// trailing "/" go. An empty path gives ".".
[[nodiscard]] std::string CleanPath(std::string_view path);

/// The non-empty parts joined with "/" and cleaned; "" when every part is empty.
[[nodiscard]] std::string JoinPath(std::initializer_list<std::string_view> parts);

}  // namespace quarn::base
