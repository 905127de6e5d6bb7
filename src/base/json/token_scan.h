// The tokens of a text that may not be JSON, scanned as a library parser tokenizes it, for the
// readers that make a text ready for a library which reads some values otherwise than
// ParseJson (ParseJson's own library, libjq).
#pragma once

#include <cstddef>
#include <string_view>

#include "base/json/string_literal.h"
#include "base/json/value_skip.h"

namespace quarn::base {

/// Calls, in the order they come, `v.LoneSurrogate(at)` for each \uXXXX escape of half a
/// surrogate pair (six bytes at `at`) inside a string, `v.Number(at, token)` for each run of
/// digits, signs, points and exponent letters that starts with "-" or a digit outside a string,
/// and `v.Bracket(c)` for each "[", "]", "{" and "}" outside a string. Malformed text is scanned
/// on as it comes: a bad escape takes two bytes, an unterminated string the rest.
template <class Visitor>
void ScanJsonTokens(std::string_view text, Visitor& v) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"';) {
        if (text[i] != '\\') {
          ++i;
          continue;
        }
        const JsonEscape e = ReadJsonEscape(text, i);
        if (e.lone_surrogate) v.LoneSurrogate(i);
        i += e.size == 0 ? 2 : e.size;
      }
      ++i;
    } else if (c == '-' || isDigit(c)) {
      const std::size_t end = JsonNumberRunEnd(text, i);
      v.Number(i, text.substr(i, end - i));
      i = end;
    } else {
      if (c == '[' || c == ']' || c == '{' || c == '}') v.Bracket(c);
      ++i;
    }
  }
}

}  // namespace quarn::base
