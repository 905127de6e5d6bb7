#include "base/yaml_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/json.h"
#include "base/json_node.h"
#include "base/json_tape.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

constexpr std::uint64_t kExactDoubleLimit = std::uint64_t{1} << 53;
// Implicit keys may be at most 1024 characters long; longer ones need the "? " form.
constexpr std::size_t kMaxImplicitKey = 1000;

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

using Sink = std::function<void(std::string_view)>;

// The pieces handed to a sink are about this large.
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

// Integers up to 2^53 in magnitude as FormatNumberG writes their double; beyond, all their digits.
std::string integerScalar(std::string_view literal) {
  const bool negative = literal.starts_with('-');
  const std::string_view digits = literal.substr(negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec == std::errc{} && end == digits.data() + digits.size() && magnitude <= kExactDoubleLimit) {
    const auto x = static_cast<double>(magnitude);
    return FormatNumberG(negative ? -x : x);
  }
  return std::string(literal);
}

std::string stringScalar(std::string_view raw) {
  return IsValidUtf8(raw) ? YamlString(raw) : YamlString(ToValidUtf8(raw));
}

// Writes a document given as a value tree (JsonValueNode) or a recorded one (JsonTapeNode).
// Containers recurse one level per frame; what needs temporaries is written in frames of its
// own, so that the deepest document ParseJson reads fits the stack, with a sanitizer's red
// zones too.
template <class Node>
class Emitter {
 public:
  explicit Emitter(const Sink* sink) : sink_(sink) {}

  // The document; with a sink, handed over in pieces and nothing returned.
  Result<std::string> Run(const Node& root) {
    if (isBlockCollection(root)) {
      writeCollection(root, 0, false);
    } else {
      writeScalarLine(root);
    }
    if (error_) return Fail(*error_);
    flush();
    return std::move(out_);
  }

 private:
  static bool isBlockCollection(const Node& v) {
    const JsonKind kind = v.Kind();
    return (kind == JsonKind::kObject || kind == JsonKind::kArray) && v.Size() > 0;
  }

  [[gnu::noinline]] void writeScalarLine(const Node& v) {
    out_ += scalar(v);
    out_ += '\n';
  }

  std::string scalar(const Node& v) {
    switch (v.Kind()) {
      case JsonKind::kNull: return "null";
      case JsonKind::kBool: return v.Bool() ? "true" : "false";
      case JsonKind::kInteger: return integerScalar(v.Text());
      case JsonKind::kNumber: {
        const double x = v.Number();
        if (std::isnan(x)) return ".nan";
        if (std::isinf(x)) return x < 0 ? "-.inf" : ".inf";
        return FormatNumberG(x);
      }
      case JsonKind::kString: return stringScalar(v.Text());
      case JsonKind::kObject: return "{}";
      case JsonKind::kArray: return "[]";
      case JsonKind::kUnsupported: break;
    }
    if constexpr (requires { v.TypeName(); }) {
      if (!error_) error_ = "yaml: unsupported value: " + std::string(v.TypeName());
    }
    return "null";
  }

  void indent(int column) { out_.append(static_cast<std::size_t>(column), ' '); }

  // Writes a non-empty collection whose entries start at `column`; with `inlineFirst` the
  // first entry continues the current line (after a "- ").
  void writeCollection(const Node& v, int column, bool inlineFirst) {
    if (v.Kind() == JsonKind::kObject) {
      writeMapping(v, column, inlineFirst);
    } else {
      writeSequence(v, column, inlineFirst);
    }
  }

  void writeMapping(const Node& obj, int column, bool inlineFirst) {
    // Members come in byte order of their keys; stable, because the natural comparison is
    // not guaranteed to be a strict weak order for every input.
    std::vector<Node> members;
    members.reserve(obj.Size());
    obj.ForEach([&](const Node& member) { members.push_back(member); });
    std::stable_sort(members.begin(), members.end(),
                     [](const Node& a, const Node& b) { return NaturalLess(a.Key(), b.Key()); });
    bool first = true;
    for (const Node& member : members) {
      writeKey(member.Key(), column, first && inlineFirst);
      first = false;
      writeValue(member, column);
      flushFull();
    }
  }

  void writeSequence(const Node& arr, int column, bool inlineFirst) {
    bool first = true;
    arr.ForEach([&](const Node& item) {
      if (!(first && inlineFirst)) indent(column);
      first = false;
      out_ += "- ";
      if (isBlockCollection(item)) {
        writeCollection(item, column + 2, true);
      } else {
        writeScalarLine(item);
      }
      flushFull();
    });
  }

  // The key of a mapping entry at `column`, up to its ':'; `inlineEntry` when the line has
  // been started already.
  [[gnu::noinline]] void writeKey(std::string_view key, int column, bool inlineEntry) {
    if (!inlineEntry) indent(column);
    const std::string text = stringScalar(key);
    if (text.size() > kMaxImplicitKey) {
      out_ += "? ";
      out_ += text;
      out_ += '\n';
      indent(column);
    } else {
      out_ += text;
    }
    out_ += ':';
  }

  // The value of a mapping entry whose key sits at `column`, written after its ':'.
  void writeValue(const Node& v, int column) {
    if (isBlockCollection(v)) {
      out_ += '\n';
      writeCollection(v, column + 2, false);
    } else {
      out_ += ' ';
      writeScalarLine(v);
    }
  }

  void flushFull() {
    if (out_.size() >= kPieceSize) flush();
  }

  void flush() {
    if (sink_ == nullptr || out_.empty()) return;
    (*sink_)(out_);
    out_.clear();
  }

  const Sink* sink_;
  std::string out_;
  std::optional<std::string> error_;
};

}  // namespace

Result<std::string> WriteYaml(const nlohmann::json& value) {
  return Emitter<JsonValueNode>(nullptr).Run(JsonValueNode(value));
}

void WriteYaml(const JsonTape& tape, const std::function<void(std::string_view)>& sink) {
  (void)Emitter<JsonTapeNode>(&sink).Run(tape.Root());
}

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
  // Decoded as it goes: this runs for every comparison of a sort, so it allocates nothing.
  bool sharedDigit = false;    // the last shared character is a digit
  bool sharedNonZero = false;  // and the shared run of digits it ends holds one other than '0'
  while (!a.empty() && !b.empty()) {
    const DecodedRune ra = DecodeRune(a);
    const DecodedRune rb = DecodeRune(b);
    if (ra.rune == rb.rune) {
      sharedDigit = IsDigit(ra.rune);
      sharedNonZero = sharedDigit && (sharedNonZero || ra.rune != '0');
      a.remove_prefix(ra.size);
      b.remove_prefix(rb.size);
      continue;
    }
    const bool aLetter = IsLetter(ra.rune);
    const bool bLetter = IsLetter(rb.rune);
    if (aLetter && bLetter) return ra.rune < rb.rune;
    if (aLetter || bLetter) return sharedDigit ? aLetter : bLetter;
    // Digit runs. A zero that follows shared non-zero digits belongs to one number, so the
    // runs count with a leading one and longer runs come out larger (a105 after a19).
    const std::uint64_t lead = (ra.rune == '0' || rb.rune == '0') && sharedNonZero ? 1 : 0;
    // Other scripts' digits count with their distance from '0', wrapping like int64.
    auto digitRun = [lead](std::string_view s, std::size_t& length) {
      std::uint64_t n = lead;
      for (length = 0; !s.empty(); ++length) {
        const DecodedRune d = DecodeRune(s);
        if (!IsDigit(d.rune)) break;
        n = n * 10 + static_cast<std::uint64_t>(d.rune) - '0';
        s.remove_prefix(d.size);
      }
      return n;
    };
    std::size_t aLength = 0;
    std::size_t bLength = 0;
    const std::uint64_t an = digitRun(a, aLength);
    const std::uint64_t bn = digitRun(b, bLength);
    if (an != bn) return static_cast<std::int64_t>(an) < static_cast<std::int64_t>(bn);
    if (aLength != bLength) return aLength < bLength;
    return ra.rune < rb.rune;
  }
  return a.empty() && !b.empty();
}

}  // namespace quarn::base
