#include "base/text.h"

#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace quarn::base {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

void appendHex(std::string& out, std::uint32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kLowerHex[(v >> shift) & 0xF];
}

void appendEscapedRune(std::string& out, char32_t r) {
  if (r == '"' || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    appendHex(out, r, 2);
  } else if (r < 0x10000) {
    out += "\\u";
    appendHex(out, r, 4);
  } else {
    out += "\\U";
    appendHex(out, r, 8);
  }
}

// Appends the decimal digits of v / 10^prec's fractional part, without trailing zeros, and
// returns the integer part.
std::uint64_t appendFraction(std::string& out, std::uint64_t v, int prec) {
  std::string digits;
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = static_cast<char>('0' + v % 10);
    print = print || digit != '0';
    if (print) digits.insert(digits.begin(), digit);
    v /= 10;
  }
  if (print) {
    out += '.';
    out += digits;
  }
  return v;
}

// The length of the run of printable ASCII that begins `s`, found eight bytes at a time: a
// table escapes every cell it writes.
std::size_t printableRun(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, 8);
    // A byte below 0x20 sets its high bit in the first term, one from 0x7F up in the second;
    // a borrow or carry across bytes comes only from a byte that is itself caught.
    if ((((w - 0x20 * kOnes) & ~w) | (w + kOnes) | w) & kHigh) break;
  }
  while (i < s.size() && s[i] >= ' ' && s[i] < 0x7F) ++i;
  return i;
}

// The layout characters escapeControls leaves as they are.
enum class Kept { kNothing, kLineBreaks, kTabsAndLineFeeds };

std::string escapeControls(std::string_view s, Kept kept) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    // Printable ASCII, most of any text, is copied in runs.
    const std::size_t plain = printableRun(s);
    out.append(s.substr(0, plain));
    s.remove_prefix(plain);
    if (s.empty()) break;
    const DecodedRune d = DecodeRune(s);
    const bool layout =
        kept != Kept::kNothing &&
        (d.rune == '\n' || d.rune == '\t' ||
         (kept == Kept::kLineBreaks && d.rune == '\r' && s.substr(1).starts_with('\n')));
    if (!d.valid) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[0]), 2);
    } else if ((d.rune < ' ' || (d.rune >= 0x7F && d.rune < 0xA0)) && !layout) {
      appendEscapedRune(out, d.rune);
    } else {
      out.append(s.substr(0, d.size));
    }
    s.remove_prefix(d.size);
  }
  return out;
}

bool isTokenByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    if (!d.valid) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[0]), 2);
    } else {
      appendEscapedRune(out, d.rune);
    }
    s.remove_prefix(d.size);
  }
  out += '"';
  return out;
}

std::string EscapeControls(std::string_view s, bool keep_line_breaks) {
  return escapeControls(s, keep_line_breaks ? Kept::kLineBreaks : Kept::kNothing);
}

std::string EscapeControlsExceptTabsAndLineFeeds(std::string s) {
  // Most cells are printable ASCII, with a tab or a line break at most: they need no copy.
  for (std::string_view rest = s;;) {
    rest.remove_prefix(printableRun(rest));
    if (rest.empty()) return s;
    if (rest.front() != '\t' && rest.front() != '\n') return escapeControls(s, Kept::kTabsAndLineFeeds);
    rest.remove_prefix(1);
  }
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasPrefixFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ToLower(s.substr(0, prefix.size())) == ToLower(prefix);
}

std::string FormatList(std::span<const std::string> items) {
  std::string out = "[";
  out += Join(items, " ");
  out += ']';
  return out;
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  const std::int64_t n = d.count();
  // Negate in unsigned arithmetic so the most negative value has a magnitude too.
  std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (u == 0) return "0s";
  std::string fraction;
  std::string out;
  if (u < 1'000'000'000) {
    // Below one second: a single unit with a decimal fraction.
    int prec = 0;
    std::string_view unit = "ns";
    if (u >= 1'000'000) {
      prec = 6;
      unit = "ms";
    } else if (u >= 1'000) {
      prec = 3;
      unit = "\xC2\xB5s";
    }
    u = appendFraction(fraction, u, prec);
    out = std::to_string(u) + fraction + std::string(unit);
  } else {
    u = appendFraction(fraction, u, 9);
    out = std::to_string(u % 60) + fraction + "s";
    u /= 60;
    if (u > 0) {
      out = std::to_string(u % 60) + "m" + out;
      u /= 60;
      if (u > 0) out = std::to_string(u) + "h" + out;
    }
  }
  return n < 0 ? "-" + out : out;
}

std::string CanonicalHeaderKey(std::string_view key) {
  for (const char c : key) {
    if (!isTokenByte(static_cast<unsigned char>(c))) return std::string(key);
  }
  std::string out(key);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    if (!d.valid || !IsSpace(d.rune)) break;
    s.remove_prefix(d.size);
  }
  while (!s.empty()) {
    const DecodedRune d = DecodeLastRune(s);
    if (!d.valid || !IsSpace(d.rune)) break;
    s.remove_suffix(d.size);
  }
  return s;
}

std::string LowerSentenceStart(std::string s) {
  if (s.size() > 1 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'a' && s[1] <= 'z') {
    s[0] = static_cast<char>(s[0] - 'A' + 'a');
  }
  return s;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  if (sep.empty()) {
    while (!s.empty()) {
      const std::size_t size = DecodeRune(s).size;
      parts.emplace_back(s.substr(0, size));
      s.remove_prefix(size);
    }
    return parts;
  }
  for (;;) {
    const std::size_t at = s.find(sep);
    if (at == std::string_view::npos) break;
    parts.emplace_back(s.substr(0, at));
    s.remove_prefix(at + sep.size());
  }
  parts.emplace_back(s);
  return parts;
}

std::string Join(std::span<const std::string> parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty()) {
    out += to;
    while (!s.empty()) {
      const std::size_t size = DecodeRune(s).size;
      out += s.substr(0, size);
      out += to;
      s.remove_prefix(size);
    }
    return out;
  }
  for (;;) {
    const std::size_t at = s.find(from);
    if (at == std::string_view::npos) break;
    out += s.substr(0, at);
    out += to;
    s.remove_prefix(at + from.size());
  }
  out += s;
  return out;
}

}  // namespace quarn::base
