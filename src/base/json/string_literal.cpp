#include "base/json/string_literal.h"

#include "base/json/byte_scan.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

// The code unit of the \uXXXX escape at `i`, or -1 when there is none there.
long unicodeUnit(std::string_view text, std::size_t i) {
  if (i > text.size() || text.size() - i < 6 || text[i] != '\\' || text[i + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int digit = HexDigitValue(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

JsonEscape ReadJsonEscape(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return {};
  switch (const char e = text[i + 1]) {
    case '"': case '\\': case '/': return {2, static_cast<char32_t>(e)};
    case 'b': return {2, '\b'};
    case 'f': return {2, '\f'};
    case 'n': return {2, '\n'};
    case 'r': return {2, '\r'};
    case 't': return {2, '\t'};
    case 'u': break;
    default: return {};
  }
  const long unit = unicodeUnit(text, i);
  if (unit < 0) return {};
  if (isHighSurrogate(unit)) {
    // A high surrogate pairs with an escaped low one right after it.
    const long low = unicodeUnit(text, i + 6);
    if (isLowSurrogate(low)) return {12, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
    return {6, kReplacementChar, true};
  }
  if (isLowSurrogate(unit)) return {6, kReplacementChar, true};
  return {6, static_cast<char32_t>(unit)};
}

std::size_t UnescapeJsonString(std::string_view text, std::size_t i, std::string& out) {
  while (true) {
    const std::size_t run = FindJsonStop<JsonStops::kNonAscii>(text, i);
    out.append(text.data() + i, run - i);
    if ((i = run) == text.size()) return std::string_view::npos;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') return i + 1;
    if (c == '\\') {
      const JsonEscape e = ReadJsonEscape(text, i);
      if (e.size == 0) return std::string_view::npos;
      AppendRune(out, e.rune);
      i += e.size;
    } else if (c < 0x20) {
      return std::string_view::npos;
    } else {
      const DecodedRune d = DecodeRune(text.substr(i, 4));
      AppendRune(out, d.rune);  // U+FFFD for an invalid byte
      i += d.size;
    }
  }
}

std::size_t SkipJsonString(std::string_view text, std::size_t i) {
  while (true) {
    if ((i = FindJsonStop<JsonStops::kLiteral>(text, i)) == text.size()) return std::string_view::npos;
    if (text[i] == '"') return i + 1;
    if (text[i] != '\\') return std::string_view::npos;  // a control character
    const std::size_t size = ReadJsonEscape(text, i).size;
    if (size == 0) return std::string_view::npos;
    i += size;
  }
}

}  // namespace quarn::base
