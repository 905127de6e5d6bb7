// Finding where a JSON value ends without reading it.
#pragma once

#include <cstddef>
#include <string_view>

namespace quarn::base {

/// The offset just past the value that starts at `i` after any white space; npos when the text
/// there holds none. Strings and structure are checked as JsonReader reads them, literals by
/// their spelling, numbers loosely (a run of digits, signs, points and exponent letters that
/// holds a digit). Containers that have entries nest kMaxJsonDepth levels at most, counting the
/// `depth` levels already open around the value.
[[nodiscard]] std::size_t SkipJsonValue(std::string_view text, std::size_t i, int depth = 0);

}  // namespace quarn::base
