// Finding where a JSON value, a number or white space ends without reading it.
#pragma once

#include <cstddef>
#include <string_view>

namespace quarn::base {

/// Whether `c` is JSON white space: a space, a tab, a line feed or a carriage return.
[[nodiscard]] constexpr bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

/// The offset of the first byte from `i` on that is not white space, or text.size().
[[nodiscard]] inline std::size_t SkipJsonSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsJsonSpace(text[i])) ++i;
  return i;
}

/// The end of the run of digits, signs, points and exponent letters that starts at `i`.
[[nodiscard]] std::size_t JsonNumberRunEnd(std::string_view text, std::size_t i);
/// As JsonNumberRunEnd, but npos when the run holds no digit: a number, taken loosely.
[[nodiscard]] std::size_t SkipJsonNumber(std::string_view text, std::size_t i);

/// The offset just past the value that starts at `i` after any white space; npos when the text
/// there holds none. Strings and structure are checked as JsonReader reads them, literals by
/// their spelling, numbers loosely (a run of digits, signs, points and exponent letters that
/// holds a digit). Containers that have entries nest kMaxJsonDepth levels at most, counting the
/// `depth` levels already open around the value.
[[nodiscard]] std::size_t SkipJsonValue(std::string_view text, std::size_t i, int depth = 0);

}  // namespace quarn::base
