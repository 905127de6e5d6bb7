#include "base/yaml_scalar.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `s` is non-empty and made of bytes in `set` only.
bool allOf(std::string_view s, std::string_view set) {
  return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
}

// Nothing, or an exponent: e, an optional sign, digits.
bool exponentOrEnd(std::string_view s) {
  if (s.empty()) return true;
  if (s[0] != 'e') return false;
  s.remove_prefix(1);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return allOf(s, "0123456789");
}

// What follows a decimal point: digits, underscores and points, then an optional exponent.
bool fractionTail(std::string_view s) {
  const size_t end = s.find_first_not_of("0123456789_.");
  return exponentOrEnd(end == std::string_view::npos ? std::string_view() : s.substr(end));
}

// 12_345, 1:30:00 (base 60, each later part one digit or two below 60), with an optional
// fraction and exponent.
bool decimalOrSexagesimal(std::string_view s) {
  if (s.empty() || !isDigit(s[0])) return false;
  const size_t end = s.find_first_not_of("0123456789_");
  if (end == std::string_view::npos) return true;
  s.remove_prefix(end);
  while (!s.empty() && s[0] == ':') {
    s.remove_prefix(1);
    size_t run = s.find_first_not_of("0123456789");
    if (run == std::string_view::npos) run = s.size();
    if (run == 0 || run > 2 || (run == 2 && s[0] > '5')) return false;
    s.remove_prefix(run);
  }
  if (!s.empty() && s[0] == '.') return fractionTail(s.substr(1));
  return exponentOrEnd(s);
}

// .5, 1_.5, _.e3: digits and underscores, a point, then a fraction tail.
bool pointDecimal(std::string_view s) {
  const size_t point = s.find_first_not_of("0123456789_");
  return point != std::string_view::npos && s[point] == '.' && fractionTail(s.substr(point + 1));
}

// 0b101, 0o17, 017, 0x1f (underscores allowed after the prefix).
bool prefixedInteger(std::string_view s) {
  if (s.starts_with("0b")) return allOf(s.substr(2), "01_");
  if (s.starts_with("0x")) return allOf(s.substr(2), "0123456789abcdef_");
  if (s.starts_with("0o") && allOf(s.substr(2), "01234567_")) return true;
  return s.starts_with('0') && allOf(s.substr(1), "01234567_");
}

// One or two digits followed by `next` (or by the end when `next` is 0); returns the rest
// after `next`, or nullopt.
std::optional<std::string_view> shortNumber(std::string_view s, char next) {
  size_t run = 0;
  while (run < s.size() && isDigit(s[run])) ++run;
  if (run == 0 || run > 2) return std::nullopt;
  s.remove_prefix(run);
  if (next == 0) return s;
  if (s.empty() || s[0] != next) return std::nullopt;
  return s.substr(1);
}

// 2001-12-14, optionally followed by t, a space or a tab and a time.
bool date(std::string_view s) {
  if (s.size() < 5 || !allOf(s.substr(0, 4), "0123456789") || s[4] != '-') return false;
  auto day = shortNumber(s.substr(5), '-');
  if (!day) return false;
  auto rest = shortNumber(*day, 0);
  return rest && (rest->empty() || (*rest)[0] == 't' || (*rest)[0] == ' ' || (*rest)[0] == '\t');
}

// Null and boolean spellings of YAML 1.1 and 1.2, and the 1.1 merge and value keys.
bool isReservedWord(std::string_view s) {
  static constexpr std::string_view kWords[] = {"null", "~",   "true", "false", "yes", "no",
                                                "on",   "off", "y",    "n",     "<<",  "="};
  if (s.size() > 5) return false;  // longer than any of them
  const std::string lower = ToLower(s);
  return std::find(std::begin(kWords), std::end(kWords), lower) != std::end(kWords);
}

// Characters that are written escaped inside double quotes and never appear in plain text.
bool needsEscape(char32_t r) {
  return r < 0x20 || r == 0x7F || (r >= 0x80 && r <= 0x9F) || r == 0x2028 || r == 0x2029 ||
         r == 0xFEFF || r == 0xFFFE || r == 0xFFFF;
}

bool canBePlain(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
  if (std::string_view("-?:,[]{}#&*!|>'\"%@`").find(s.front()) != std::string_view::npos) return false;
  if (s.starts_with("...")) return false;
  if (s.ends_with(':') || s.find(": ") != std::string_view::npos) return false;
  if (s.find(" #") != std::string_view::npos) return false;
  for (std::string_view rest = s; !rest.empty();) {
    const DecodedRune d = DecodeRune(rest);
    if (needsEscape(d.rune)) return false;
    rest.remove_prefix(d.size);
  }
  return !isReservedWord(s) && !YamlLooksNumeric(s);
}

std::string doubleQuoted(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    switch (d.rune) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (needsEscape(d.rune)) {
          constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(d.rune >> shift) & 0xF];
        } else {
          AppendRune(out, d.rune);
        }
    }
    s.remove_prefix(d.size);
  }
  out += '"';
  return out;
}

}  // namespace

// Matched against lower case.
bool YamlLooksNumeric(std::string_view s) {
  std::string_view rest = s;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
  if (rest.empty()) return false;
  if (!isDigit(rest[0]) && rest[0] != '.') return false;
  const std::string lower = ToLower(rest);
  const std::string_view l = lower;
  if (prefixedInteger(l) || decimalOrSexagesimal(l) || pointDecimal(l) || l == ".inf" || l == ".nan") return true;
  return rest.size() == s.size() && date(l);
}

std::string YamlString(std::string_view text) {
  return canBePlain(text) ? std::string(text) : doubleQuoted(text);
}

}  // namespace quarn::base
