// Reading JSON string literals as ParseJson reads them: one escape, the whole content, or where
// a literal ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::base {

/// One escape sequence of a string literal.
struct JsonEscape {
  /// The bytes it takes: 2 for a short escape, 6 for \uXXXX, 12 for an escaped surrogate pair;
  /// 0 when what follows the backslash is no escape.
  std::size_t size = 0;
  /// The character it stands for; U+FFFD for half a surrogate pair.
  char32_t rune = 0;
  /// Whether it is a \uXXXX escape of half a surrogate pair without its other half, which
  /// servers send when they cut a string inside an emoji.
  bool lone_surrogate = false;
};

/// The escape at `i`, where `text` holds a backslash.
[[nodiscard]] JsonEscape ReadJsonEscape(std::string_view text, std::size_t i);

/// Appends the content of the string literal whose opening quote is just before `i` to `out`,
/// unescaped, each invalid UTF-8 byte and each half surrogate pair read as U+FFFD. Returns the
/// offset just past the closing quote, or npos when the literal is malformed (a control
/// character, a bad escape, no closing quote).
[[nodiscard]] std::size_t UnescapeJsonString(std::string_view text, std::size_t i, std::string& out);

/// The offset just past the string literal whose opening quote is just before `i`, checked as
/// UnescapeJsonString checks it; npos when it is malformed.
[[nodiscard]] std::size_t SkipJsonString(std::string_view text, std::size_t i);

}  // namespace quarn::base
