// The one writer of the JSON layout: values written as they come, indented or compact, with
// the writers' escaping and number forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "base/json/string_escape.h"
#include "base/piece_buffer.h"

namespace quarn::base {

enum class JsonLayout { kCompact, kIndented };

/// The caller writes keys and values in order and closes what it opened. Indented, each member
/// or element takes a line of its own, two spaces deeper than its container, and keys are
/// followed by ": "; compact, there is no white space at all. Empty containers are "{}" and
/// "[]". Strings are escaped as QuoteJsonString escapes them. With a sink, the text goes to it
/// in pieces of about 64 KiB (FlushIfFull, EndDocument) instead of being kept whole.
class JsonWriter {
 public:
  using Sink = PieceBuffer::Sink;

  explicit JsonWriter(JsonLayout layout, const Sink* sink = nullptr)
      : indented_(layout == JsonLayout::kIndented), pieces_(sink) {}

  void BeginObject() { open('{'); }
  void EndObject() { close('}'); }
  void BeginArray() { open('['); }
  void EndArray() { close(']'); }
  void Key(std::string_view key) {
    beforeValue();
    AppendJsonString(out(), key);
    afterKey();
  }
  /// A key that needs no escaping, or is escaped already: written between quotes as it is.
  void PlainKey(std::string_view key) {
    beforeValue();
    quote(key);
    afterKey();
  }
  void String(std::string_view s) {
    beforeValue();
    AppendJsonString(out(), s);
  }
  /// A string that needs no escaping, or is escaped already: written between quotes as it is.
  void PlainString(std::string_view s) {
    beforeValue();
    quote(s);
  }
  /// A number or a literal, written as it is ("12", "true", "null").
  void Literal(std::string_view token) {
    beforeValue();
    out() += token;
  }
  void Bool(bool b) { Literal(b ? "true" : "false"); }
  void Null() { Literal("null"); }
  void Int(std::int64_t n);
  /// A finite double, in FormatNumberECMA's form.
  void Number(double x);

  [[nodiscard]] bool Indented() const { return indented_; }
  void Reserve(std::size_t bytes) { out().reserve(bytes); }
  /// With a sink, hands the text written so far over once it fills a piece.
  void FlushIfFull() { pieces_.FlushIfFull(); }
  /// Ends the document: indented, with a line feed; with a sink, hands the rest over.
  void EndDocument();
  /// The text written and not handed to a sink.
  [[nodiscard]] std::string Take() { return pieces_.Take(); }

 private:
  std::string& out() { return pieces_.Text(); }

  // What comes before the next value: one state rather than several flags, since the
  // compiler reloads members after every byte written.
  enum class Before : unsigned char {
    kNothing,  // at the top, or after a key
    kFirst,    // the first entry of a container: indented, a new line
    kNext,     // a later entry: a comma and, indented, a new line
  };

  void beforeValue() {
    const Before before = before_;
    before_ = depth_ == 0 ? Before::kNothing : Before::kNext;
    if (before != Before::kNothing) separate(before == Before::kNext);
  }
  void afterKey() {
    indented_ ? put(": ") : put(":");
    before_ = Before::kNothing;
  }
  void open(char c) {
    beforeValue();
    out() += c;
    ++depth_;
    before_ = Before::kFirst;
  }
  void close(char c) {
    --depth_;
    if (before_ != Before::kFirst) separate(false);
    before_ = depth_ == 0 ? Before::kNothing : Before::kNext;
    out() += c;
  }
  // A comma when asked, then, indented, a new line at the current depth.
  void separate(bool comma) {
    const std::size_t indent = indented_ ? 1 + 2 * depth_ : 0;
    if (comma + indent == 0) return;
    put(comma + indent, [&](char* p) {
      if (comma) *p++ = ',';
      if (indent == 0) return;
      *p = '\n';
      std::memset(p + 1, ' ', indent - 1);
    });
  }
  void quote(std::string_view s) {
    put(s.size() + 2, [&](char* p) {
      *p = '"';
      std::memcpy(p + 1, s.data(), s.size());
      p[s.size() + 1] = '"';
    });
  }
  void put(std::string_view s) { out().append(s.data(), s.size()); }
  // Appends `n` bytes that `fill` writes, with one check of the capacity for all of them.
  template <class F>
  void put(std::size_t n, F fill) {
    const std::size_t at = out().size();
    // The new length is returned as computed here: libstdc++ 12 passes the grown capacity.
    out().resize_and_overwrite(at + n, [&](char* p, std::size_t) {
      fill(p + at);
      return at + n;
    });
  }
  bool indented_;
  Before before_ = Before::kNothing;
  std::size_t depth_ = 0;  // containers open
  PieceBuffer pieces_;
};

}  // namespace quarn::base
