#include "base/yaml_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

constexpr std::uint64_t kExactDoubleLimit = std::uint64_t{1} << 53;
// Implicit keys may be at most 1024 characters long; longer ones need the "? " form.
constexpr std::size_t kMaxImplicitKey = 1000;

std::vector<char32_t> runes(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    out.push_back(d.rune);
    s.remove_prefix(d.size);
  }
  return out;
}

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

std::string stringScalar(std::string_view raw) { return YamlString(ToValidUtf8(raw)); }

class Emitter {
 public:
  Result<std::string> Run(const nlohmann::json& value) {
    if (isBlockCollection(value)) {
      writeCollection(value, 0, false);
    } else {
      out_ += scalar(value);
      out_ += '\n';
    }
    if (error_) return Fail(*error_);
    return std::move(out_);
  }

 private:
  static bool isBlockCollection(const nlohmann::json& v) {
    return (v.is_object() || v.is_array()) && !v.empty();
  }

  std::string scalar(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
      case T::null: return "null";
      case T::boolean: return v.get<bool>() ? "true" : "false";
      case T::number_integer: {
        const auto i = v.get<std::int64_t>();
        const std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        if (magnitude <= kExactDoubleLimit) return FormatNumberG(static_cast<double>(i));
        return std::to_string(i);
      }
      case T::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u <= kExactDoubleLimit) return FormatNumberG(static_cast<double>(u));
        return std::to_string(u);
      }
      case T::number_float: {
        const double x = v.get<double>();
        if (std::isnan(x)) return ".nan";
        if (std::isinf(x)) return x < 0 ? "-.inf" : ".inf";
        return FormatNumberG(x);
      }
      case T::string: return stringScalar(v.get_ref<const std::string&>());
      case T::object: return "{}";
      case T::array: return "[]";
      case T::binary:
        if (const auto literal = IntegerLiteral(v)) return std::string(*literal);
        [[fallthrough]];
      case T::discarded:
        if (!error_) error_ = std::string("yaml: unsupported value: ") + v.type_name();
        return "null";
    }
    return "null";
  }

  void indent(int column) { out_.append(static_cast<std::size_t>(column), ' '); }

  // Writes a non-empty collection whose entries start at `column`; with `inlineFirst` the
  // first entry continues the current line (after a "- ").
  void writeCollection(const nlohmann::json& v, int column, bool inlineFirst) {
    if (v.is_object()) {
      writeMapping(v, column, inlineFirst);
    } else {
      writeSequence(v, column, inlineFirst);
    }
  }

  void writeMapping(const nlohmann::json& obj, int column, bool inlineFirst) {
    std::vector<const std::string*> keys;
    keys.reserve(obj.size());
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(&it.key());
    // Stable: the comparison is not guaranteed to be a strict weak order for every input.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string* a, const std::string* b) { return NaturalLess(*a, *b); });
    bool first = true;
    for (const std::string* key : keys) {
      if (!(first && inlineFirst)) indent(column);
      first = false;
      const std::string text = stringScalar(*key);
      if (text.size() > kMaxImplicitKey) {
        out_ += "? " + text + "\n";
        indent(column);
      } else {
        out_ += text;
      }
      out_ += ':';
      writeValue(obj.at(*key), column);
    }
  }

  void writeSequence(const nlohmann::json& arr, int column, bool inlineFirst) {
    bool first = true;
    for (const auto& item : arr) {
      if (!(first && inlineFirst)) indent(column);
      first = false;
      out_ += "- ";
      if (isBlockCollection(item)) {
        writeCollection(item, column + 2, true);
      } else {
        out_ += scalar(item);
        out_ += '\n';
      }
    }
  }

  // The value of a mapping entry whose key sits at `column`, written after its ':'.
  void writeValue(const nlohmann::json& v, int column) {
    if (isBlockCollection(v)) {
      out_ += '\n';
      writeCollection(v, column + 2, false);
    } else {
      out_ += ' ';
      out_ += scalar(v);
      out_ += '\n';
    }
  }

  std::string out_;
  std::optional<std::string> error_;
};

}  // namespace

Result<std::string> WriteYaml(const nlohmann::json& value) { return Emitter().Run(value); }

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

bool NaturalLess(std::string_view a, std::string_view b) {
  const std::vector<char32_t> ar = runes(a);
  const std::vector<char32_t> br = runes(b);
  bool sharedDigit = false;
  for (std::size_t i = 0; i < ar.size() && i < br.size(); ++i) {
    if (ar[i] == br[i]) {
      sharedDigit = IsDigit(ar[i]);
      continue;
    }
    const bool aLetter = IsLetter(ar[i]);
    const bool bLetter = IsLetter(br[i]);
    if (aLetter && bLetter) return ar[i] < br[i];
    if (aLetter || bLetter) return sharedDigit ? aLetter : bLetter;
    // Digit runs. A zero that follows shared non-zero digits belongs to one number, so the
    // runs count with a leading one and longer runs come out larger (a105 after a19).
    std::uint64_t an = 0;
    std::uint64_t bn = 0;
    if (ar[i] == '0' || br[i] == '0') {
      for (std::size_t j = i; j-- > 0 && IsDigit(ar[j]);) {
        if (ar[j] != '0') {
          an = bn = 1;
          break;
        }
      }
    }
    std::size_t ai = i;
    std::size_t bi = i;
    // Other scripts' digits count with their distance from '0', wrapping like int64.
    for (; ai < ar.size() && IsDigit(ar[ai]); ++ai) an = an * 10 + static_cast<std::uint64_t>(ar[ai]) - '0';
    for (; bi < br.size() && IsDigit(br[bi]); ++bi) bn = bn * 10 + static_cast<std::uint64_t>(br[bi]) - '0';
    if (an != bn) return static_cast<std::int64_t>(an) < static_cast<std::int64_t>(bn);
    if (ai != bi) return ai < bi;
    return ar[i] < br[i];
  }
  return ar.size() < br.size();
}

}  // namespace quarn::base
