// UTF-8 decoding and encoding, and the few Unicode character classes the text helpers need.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::base {

inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr char32_t kMaxRune = 0x10FFFF;

/// One decoded character: `rune` and how many bytes it took.
struct DecodedRune {
  char32_t rune = kReplacementChar;
  std::size_t size = 0;
  /// False when the bytes were not a valid encoding; rune is then U+FFFD and size is 1
  /// (or 0 for empty input).
  bool valid = false;
};

/// Decodes the first character of `s`. Overlong forms, surrogates and values beyond
/// U+10FFFF are invalid and consume exactly one byte, so that a caller can replace or
/// escape byte by byte.
[[nodiscard]] DecodedRune DecodeRune(std::string_view s);
/// Decodes the last character of `s`, with the same rules as DecodeRune.
[[nodiscard]] DecodedRune DecodeLastRune(std::string_view s);

/// Appends the UTF-8 encoding of `r`; surrogates and values beyond U+10FFFF append U+FFFD.
void AppendRune(std::string& out, char32_t r);

/// Whether `s` is entirely valid UTF-8.
[[nodiscard]] bool IsValidUtf8(std::string_view s);
/// `s` with each byte that is not part of a valid encoding replaced by U+FFFD.
[[nodiscard]] std::string ToValidUtf8(std::string_view s);
/// Number of characters in `s`, each invalid byte counting as one; this is the display
/// width used for column alignment.
[[nodiscard]] std::size_t RuneCount(std::string_view s);

/// Unicode general category L (letters).
[[nodiscard]] bool IsLetter(char32_t r);
/// Unicode general category Nd (decimal digits of any script).
[[nodiscard]] bool IsDigit(char32_t r);
/// Letters, marks, numbers, punctuation, symbols and the ASCII space.
[[nodiscard]] bool IsPrint(char32_t r);
/// Unicode White_Space (ASCII blanks, NEL, NBSP and the wider Unicode spaces).
[[nodiscard]] bool IsSpace(char32_t r);

}  // namespace quarn::base
