#include "catalog/search_text.h"

#include "base/utf8.h"
#include "catalog/search_case.h"

namespace quarn::catalog {

std::string normalizeSearchText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Blanks are written only between words, so no collapsing pass is needed.
  bool pending_blank = false;
  bool have_prev = false;
  char32_t prev = 0;  // the previous letter or digit as typed
  while (!text.empty()) {
    // Most text is ASCII, which needs no decoding.
    const auto byte = static_cast<unsigned char>(text.front());
    const base::DecodedRune d = byte < 0x80 ? base::DecodedRune{byte, 1, true} : base::DecodeRune(text);
    text.remove_prefix(d.size);
    const char32_t r = d.rune;
    if (d.valid && (base::IsLetter(r) || base::IsDigit(r))) {
      if (!out.empty() && have_prev && isUpperLetter(r) && (isLowerLetter(prev) || base::IsDigit(prev))) {
        pending_blank = true;
      }
      if (pending_blank && !out.empty()) out += ' ';
      pending_blank = false;
      base::AppendRune(out, searchToLower(r));
      prev = r;
      have_prev = true;
    } else {
      pending_blank = true;
      have_prev = false;
    }
  }
  return out;
}

std::vector<std::string> searchTokens(std::string_view text) {
  std::vector<std::string> words;
  const std::string normal = normalizeSearchText(text);
  std::string_view rest = normal;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    words.emplace_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return words;
}

}  // namespace quarn::catalog
