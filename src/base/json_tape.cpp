#include "base/json_tape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/json.h"
#include "base/json/byte_scan.h"
#include "base/json/string_literal.h"
#include "base/json/value_skip.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

// Offsets are 32-bit to keep the records small: the input and the arena together must stay
// below 4 GiB, and the arena holds at most three bytes per input byte (an invalid byte
// repaired to U+FFFD).
constexpr std::size_t kMaxInput = std::size_t{1} << 29;

// The index of the first byte from i on that does not stand for itself both inside a string
// literal and in the writer's output: printable ASCII but the quote, the backslash and the
// characters escaped for HTML does.
std::size_t skipPlain(std::string_view in, std::size_t i) { return FindJsonStop<JsonStops::kEscaped>(in, i); }

}  // namespace

// Reads the document once, validating it as ParseJson would and recording each value as an
// Item: a slice of the input, a string unescaped or repaired into the arena, or a parsed
// double. An object's members are sorted when it closes, so writing needs no lookahead and
// can stream. Sorting records rather than rendered text keeps the work linear however deep
// unsorted objects nest.
class JsonTape::Recorder {
 public:
  explicit Recorder(JsonTape& tape)
      : tape_(tape), in_(tape.in_), pending_(tape.pending_), items_(tape.items_), arena_(tape.arena_),
        layoutBytes_(tape.layoutBytes_) {}

  Outcome Record() {
    if (in_.size() > kMaxInput) return Outcome::kUseParser;
    // Rough sizes for a typical response, so that large ones do not grow by copying.
    items_.reserve(in_.size() / 16);
    arena_.reserve(in_.size() / 16);
    pending_.emplace_back();
    skipSpace();
    if (!value(0, 0)) return Outcome::kMalformed;
    skipSpace();
    // The parser takes a NUL byte between tokens for the end of the input, but still checks
    // the depth of what follows; too rare to mirror here.
    if (at('\0')) return Outcome::kUseParser;
    return pos_ == in_.size() ? Outcome::kRecorded : Outcome::kMalformed;
  }

 private:
  bool at(char c) const { return pos_ < in_.size() && in_[pos_] == c; }

  void skipSpace() { pos_ = SkipJsonSpace(in_, pos_); }

  std::string_view name(const Item& item) const { return tape_.view(item.nameBegin, item.nameSize); }

  // Parses the value at pos_ into pending_[index].
  bool value(std::size_t index, int depth) {
    if (pos_ >= in_.size()) return false;
    switch (in_[pos_]) {
      case '{': return container(index, depth + 1, Item::kObject);
      case '[': return container(index, depth + 1, Item::kArray);
      case '"': return stringValue(pending_[index]);
      case 't': return literal(pending_[index], "true");
      case 'f': return literal(pending_[index], "false");
      case 'n': return literal(pending_[index], "null");
      default: return number(pending_[index]);
    }
  }

  bool container(std::size_t index, int depth, Item::Kind kind) {
    if (depth > kMaxJsonDepth) return false;
    const bool object = kind == Item::kObject;
    const char close = object ? '}' : ']';
    ++pos_;
    skipSpace();
    const std::size_t first = pending_.size();
    if (at(close)) {
      ++pos_;
    } else {
      while (true) {
        const std::size_t child = pending_.size();
        pending_.emplace_back();
        // The line feed, indentation, comma and ": " the child gets in the output.
        layoutBytes_ += 2 * static_cast<std::size_t>(depth) + 4;
        if (object) {
          if (!at('"') || !key(pending_[child])) return false;
          skipSpace();
          if (!at(':')) return false;
          ++pos_;
          skipSpace();
        }
        if (!value(child, depth)) return false;
        skipSpace();
        if (at(close)) break;
        if (!at(',')) return false;
        ++pos_;
        skipSpace();
      }
      ++pos_;
    }
    std::size_t end = pending_.size();
    if (object) end = sortMembers(first, end);
    Item& item = pending_[index];
    item.kind = kind;
    item.value.children = {static_cast<std::uint32_t>(items_.size()), static_cast<std::uint32_t>(end - first)};
    items_.insert(items_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(first),
                  pending_.begin() + static_cast<std::ptrdiff_t>(end));
    pending_.resize(first);
    return true;
  }

  // Orders the members [first, end) of pending_ by key bytes, keeping the last of equal keys
  // as the parser does; returns the new end.
  std::size_t sortMembers(std::size_t first, std::size_t end) {
    const auto b = pending_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto e = pending_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto less = [&](const Item& x, const Item& y) { return name(x) < name(y); };
    if (std::adjacent_find(b, e, [&](const Item& x, const Item& y) { return !less(x, y); }) == e) return end;
    if (e - b <= 16) {
      // Insertion sort: stable and, unlike std::stable_sort, free of allocations.
      for (auto it = b + 1; it != e; ++it) {
        const Item x = *it;
        auto j = it;
        for (; j != b && less(x, *(j - 1)); --j) *j = *(j - 1);
        *j = x;
      }
    } else {
      std::stable_sort(b, e, less);
    }
    auto kept = b;
    for (auto it = b; it != e; ++it) {
      if (it + 1 != e && name(*it) == name(*(it + 1))) continue;
      *kept++ = *it;
    }
    return first + static_cast<std::size_t>(kept - b);
  }

  // Scans the string literal at pos_. Its text stays in the input at [begin, begin + size)
  // when it reads as it stands there; otherwise it is unescaped or repaired into the arena.
  bool recordString(std::size_t& begin, std::size_t& size) {
    begin = ++pos_;
    for (std::size_t i = skipPlain(in_, begin); i < in_.size(); i = skipPlain(in_, i)) {
      const auto c = static_cast<unsigned char>(in_[i]);
      if (c == '"') {
        size = i - begin;
        pos_ = i + 1;
        return true;
      }
      if (c < 0x80) break;
      const DecodedRune d = DecodeRune(in_.substr(i, 4));
      if (!d.valid || d.rune == 0x2028 || d.rune == 0x2029) break;
      i += d.size;
    }
    const std::size_t arenaBegin = arena_.size();
    pos_ = UnescapeJsonString(in_, begin, arena_);
    if (pos_ == std::string_view::npos) return false;
    begin = in_.size() + arenaBegin;
    size = arena_.size() - arenaBegin;
    return true;
  }

  bool key(Item& item) {
    std::size_t begin = 0;
    std::size_t size = 0;
    if (!recordString(begin, size)) return false;
    item.nameBegin = static_cast<std::uint32_t>(begin);
    item.nameSize = static_cast<std::uint32_t>(size);
    return true;
  }

  bool stringValue(Item& item) {
    std::size_t begin = 0;
    std::size_t size = 0;
    if (!recordString(begin, size)) return false;
    if (begin < in_.size()) {
      // In the input a string keeps its quotes, which tell it from a literal.
      begin -= 1;
      size += 2;
    }
    item.value.text = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size)};
    return true;
  }

  bool literal(Item& item, std::string_view word) {
    if (!in_.substr(pos_).starts_with(word)) return false;
    item.value.text = {static_cast<std::uint32_t>(pos_), static_cast<std::uint32_t>(word.size())};
    pos_ += word.size();
    return true;
  }

  bool number(Item& item) {
    const char* const data = in_.data();
    const std::size_t n = in_.size();
    const auto digitAt = [&](std::size_t i) { return i < n && data[i] >= '0' && data[i] <= '9'; };
    const auto skipDigits = [&](std::size_t i) {
      while (digitAt(i)) ++i;
      return i;
    };
    const std::size_t begin = pos_;
    const bool negative = at('-');
    const std::size_t digits = begin + (negative ? 1 : 0);
    if (!digitAt(digits)) return false;
    pos_ = data[digits] == '0' ? digits + 1 : skipDigits(digits);
    bool integral = true;
    if (at('.')) {
      if (!digitAt(pos_ + 1)) return false;
      pos_ = skipDigits(pos_ + 1);
      integral = false;
    }
    if (at('e') || at('E')) {
      ++pos_;
      if (at('+') || at('-')) ++pos_;
      if (!digitAt(pos_)) return false;
      pos_ = skipDigits(pos_);
      integral = false;
    }
    const std::string_view literal = in_.substr(begin, pos_ - begin);
    if (integral) {
      // Integers keep their digits, whatever their size; "-0" is the integer zero.
      const bool zero = in_[digits] == '0';
      item.value.text = {static_cast<std::uint32_t>(zero ? digits : begin),
                         static_cast<std::uint32_t>(zero ? 1 : literal.size())};
      return true;
    }
    double x = 0;
    const auto res = std::from_chars(literal.data(), literal.data() + literal.size(), x);
    if (res.ec == std::errc::result_out_of_range) {
      // from_chars leaves x alone; strtod gives 0 on underflow and infinity on overflow.
      x = std::strtod(std::string(literal).c_str(), nullptr);
    }
    if (!std::isfinite(x)) return false;  // the parser refuses numbers beyond double range
    item.kind = Item::kNumber;
    item.value.number = x;
    return true;
  }

  JsonTape& tape_;
  std::string_view in_;
  std::vector<Item>& pending_;
  std::vector<Item>& items_;
  std::string& arena_;
  std::size_t& layoutBytes_;
  std::size_t pos_ = 0;
};

JsonTape::Outcome JsonTape::Record() { return Recorder(*this).Record(); }

}  // namespace quarn::base
