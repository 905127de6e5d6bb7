// The escaping of the JSON writers: a string as a JSON string literal.
#pragma once

#include <string>
#include <string_view>

#include "base/json/byte_scan.h"
#include "base/utf8.h"

namespace quarn::base {

/// Appends `s` as a JSON string literal, quotes included, escaped as QuoteJsonString
/// documents. Plain bytes are copied in runs rather than one at a time; most strings are one run.
inline void AppendJsonString(std::string& out, std::string_view s) {
  constexpr char kHex[] = "0123456789abcdef";
  const auto hex4 = [&](unsigned v) {
    const char e[] = {'\\', 'u', kHex[(v >> 12) & 0xF], kHex[(v >> 8) & 0xF], kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
    out.append(e, sizeof e);
  };
  out += '"';
  std::size_t run = 0;  // start of the plain bytes not yet copied
  std::size_t i = FindJsonStop<JsonStops::kEscaped>(s, 0);
  const auto flush = [&] { out.append(s.data() + run, i - run); };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      const char* named = nullptr;
      switch (c) {
        case '"': named = "\\\""; break;
        case '\\': named = "\\\\"; break;
        case '\n': named = "\\n"; break;
        case '\r': named = "\\r"; break;
        case '\t': named = "\\t"; break;
        case '\b': named = "\\b"; break;
        case '\f': named = "\\f"; break;
        // Escaped so the text can sit inside HTML without being read as markup.
        case '<': case '>': case '&': break;
        default:
          if (c >= 0x20) {
            ++i;
            continue;
          }
      }
      flush();
      if (named != nullptr) {
        out.append(named, 2);
      } else {
        hex4(c);
      }
      run = ++i;
      continue;
    }
    const DecodedRune d = DecodeRune(s.substr(i));
    // U+2028 and U+2029 end lines in JavaScript source, so they are never written raw.
    if (d.valid && d.rune != 0x2028 && d.rune != 0x2029) {
      i += d.size;
      continue;
    }
    flush();
    if (d.valid) {
      hex4(d.rune);
    } else {
      out.append("\\ufffd");
    }
    run = i += d.size;
  }
  flush();
  out += '"';
}

}  // namespace quarn::base
