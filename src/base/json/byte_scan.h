// Finding, sixteen bytes at a time, the next byte of a string literal that a JSON reader or
// writer has to look at.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn::base {

/// Which bytes stop the scan besides control characters, the quote and the backslash.
enum class JsonStops {
  /// None: where a literal ends or has an escape.
  kLiteral,
  /// Bytes from 0x80 up too: where UTF-8 must be checked.
  kNonAscii,
  /// Those and "<", ">", "&": where the writers would escape (plain text stands between).
  kEscaped,
};

/// The index of the first byte from `i` on that is a stop, or text.size().
template <JsonStops kStops>
std::size_t FindJsonStop(std::string_view text, std::size_t i) {
  static constexpr std::array<bool, 256> kStop = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    if (kStops != JsonStops::kLiteral) {
      for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    }
    t['"'] = t['\\'] = true;
    if (kStops == JsonStops::kEscaped) t['<'] = t['>'] = t['&'] = true;
    return t;
  }();
#if defined(__SSE2__)
  const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // The signed comparison catches control bytes and, at once, bytes from 0x80 up.
    __m128i stop = kStops == JsonStops::kLiteral
                       ? _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v)
                       : _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
    stop = _mm_or_si128(stop, _mm_or_si128(same(v, '"'), same(v, '\\')));
    if constexpr (kStops == JsonStops::kEscaped) {
      stop = _mm_or_si128(stop, _mm_or_si128(same(v, '<'), _mm_or_si128(same(v, '>'), same(v, '&'))));
    }
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  while (i < text.size() && !kStop[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

}  // namespace quarn::base
