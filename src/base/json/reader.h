// A small pull reader of JSON text, for decoding documents straight into records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::base {

/// Reads one value at a time from the front of the text. Every read returns false and marks
/// the reader failed when the text does not hold what was asked for; null is accepted wherever
/// a string, object or array is expected and leaves the target alone, as it reads as absent.
/// Strings and keys read as ParseJson reads them (UnescapeJsonString).
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  [[nodiscard]] bool Failed() const { return failed_; }
  /// Whether the next value is null; consumes it when it is.
  bool Null();
  bool String(std::string& out);
  bool Bool(bool& out);
  /// An integer literal that fits `int`; fractions and exponents fail.
  bool Int(int& out);
  /// Any value, unread (SkipJsonValue).
  bool Skip();
  /// The exact text of the next value.
  bool Raw(std::string_view& out);
  /// Only white space is left.
  bool End();

  /// Calls `member(key)` for each member; it must read the member's value. The key stays valid
  /// until the next key is read.
  template <class F>
  bool Object(F&& member) {
    return container('{', '}', [&] {
      std::string_view key;
      return readKey(key) && expect(':') && member(key);
    });
  }

  /// Calls `element()` for each element; it must read the element.
  template <class F>
  bool Array(F&& element) {
    return container('[', ']', element);
  }

 private:
  template <class F>
  bool container(char open, char close, F&& entry) {
    if (Null()) return true;
    if (!expect(open)) return false;
    if (consume(close)) return true;
    if (!enter()) return false;
    do {
      if (!entry()) return false;
    } while (consume(','));
    --depth_;
    return expect(close);
  }

  void skipSpace();
  bool fail();
  bool expect(char c);
  bool consume(char c);
  bool enter();
  bool readKey(std::string_view& key);
  bool readString(std::string& out);
  bool literal(std::string_view word);
  bool number(std::string_view& digits);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string key_scratch_;
};

}  // namespace quarn::base
