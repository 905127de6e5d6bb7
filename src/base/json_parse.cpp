// Reading JSON text into nlohmann values (the declarations are in json.h).
#include <charconv>
#include <cstdint>
#include <vector>

#include "base/json.h"
#include "base/json/token_scan.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

// The parser's exception text without its "[json.exception.parse_error.101] " tag.
std::string exceptionText(const nlohmann::json::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with('[')) {
    if (const auto close = text.find("] "); close != std::string_view::npos) text.remove_prefix(close + 2);
  }
  return std::string(text);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the parser keeps a well-formed integer literal as int64 (negative) or uint64.
bool fitsInteger(std::string_view literal) { return literal.size() < 19 || !JsonInteger(literal).is_binary(); }

bool isIntegerLiteral(std::string_view token) {
  const std::string_view digits = token.starts_with('-') ? token.substr(1) : token;
  if (digits.empty() || (digits[0] == '0' && digits.size() > 1)) return false;
  for (const char c : digits) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// An integer literal beyond 64 bits: the how-manyth number of the document it is, and its text.
struct WideInteger {
  std::size_t ordinal = 0;
  std::string_view literal;
};

// The text the library parser reads, made ready in one pass over the document. The library
// cannot hold integers beyond 64 bits (it rounds them to doubles, and refuses them past the
// double range) and refuses a surrogate escape without its other half, which servers send
// when they cut a string inside an emoji. Each such integer is replaced by a decimal zero of
// the same length, found again by its position among the numbers and restored by
// DomBuilder; each such escape becomes \ufffd. Equal lengths keep the parser's error
// positions. Not movable: the views point into its own storage.
class PreparedText {
 public:
  explicit PreparedText(std::string_view text) : text_(text) {
    if (!IsValidUtf8(text_)) {
      repaired_ = ToValidUtf8(text_);
      text_ = repaired_;
    }
    scan();
  }
  PreparedText(const PreparedText&) = delete;
  PreparedText& operator=(const PreparedText&) = delete;

  std::string_view Text() const { return text_; }
  bool TooDeep() const { return tooDeep_; }
  const std::vector<WideInteger>& WideIntegers() const { return wide_; }

 private:
  // Collects what the library would get wrong, by its place in the text.
  struct Scan {
    std::vector<WideInteger>& wide;
    std::vector<std::size_t> surrogates;  // offsets of escapes to replace
    std::vector<std::size_t> numbers;     // offsets of the wide integers
    int depth = 0;
    bool tooDeep = false;
    std::size_t ordinal = 0;

    void LoneSurrogate(std::size_t at) { surrogates.push_back(at); }
    void Number(std::size_t at, std::string_view token) {
      if (isIntegerLiteral(token) && !fitsInteger(token)) {
        wide.push_back({ordinal, token});
        numbers.push_back(at);
      }
      ++ordinal;
    }
    void Bracket(char c) {
      if (c == ']' || c == '}') {
        --depth;
      } else if (++depth > kMaxJsonDepth) {
        tooDeep = true;
      }
    }
  };

  void scan() {
    const std::string_view in = text_;
    Scan found{wide_};
    ScanJsonTokens(in, found);
    tooDeep_ = found.tooDeep;
    if (found.surrogates.empty() && found.numbers.empty()) return;
    patched_ = in;
    for (const std::size_t at : found.surrogates) patched_.replace(at, 6, "\\ufffd");
    for (std::size_t k = 0; k < found.numbers.size(); ++k) {
      // "0.000..." or "-0.00...": a finite number the parser hands over as a double.
      const std::size_t negative = wide_[k].literal.starts_with('-') ? 1 : 0;
      const std::size_t at = found.numbers[k] + negative;
      const std::size_t size = wide_[k].literal.size() - negative;
      patched_.replace(at, size, "0." + std::string(size - 2, '0'));
    }
    text_ = patched_;
  }

  std::string_view text_;
  std::string repaired_;
  std::string patched_;
  bool tooDeep_ = false;
  std::vector<WideInteger> wide_;
};

// The library's value builder, counting numbers so that it can put back the wide integers
// that PreparedText replaced.
template <class J>
class DomBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
  using Base = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  DomBuilder(J& root, const std::vector<WideInteger>& wide) : Base(root), wide_(wide) {}

  bool number_integer(typename J::number_integer_t v) {
    ++ordinal_;
    return Base::number_integer(v);
  }
  bool number_unsigned(typename J::number_unsigned_t v) {
    ++ordinal_;
    return Base::number_unsigned(v);
  }
  bool number_float(typename J::number_float_t v, const typename J::string_t& text) {
    if (next_ < wide_.size() && wide_[next_].ordinal == ordinal_++) {
      const std::string_view literal = wide_[next_++].literal;
      typename J::binary_t bytes(std::vector<std::uint8_t>(literal.begin(), literal.end()), kIntegerLiteralSubtype);
      return Base::binary(bytes);
    }
    return Base::number_float(v, text);
  }

 private:
  const std::vector<WideInteger>& wide_;
  std::size_t next_ = 0;
  std::size_t ordinal_ = 0;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <class J>
Result<J> parse(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) {
    return Fail("parse error at line 1, column 1: unexpected byte order mark");
  }
  const PreparedText prepared(text);
  if (prepared.TooDeep()) return Fail("parse error: exceeded max depth of " + std::to_string(kMaxJsonDepth));
  J value;
  DomBuilder<J> builder(value, prepared.WideIntegers());
  try {
    J::sax_parse(prepared.Text(), &builder);
  } catch (const nlohmann::json::exception& e) {
    return Fail(exceptionText(e));
  }
  return value;
}

template <class J>
std::optional<std::string_view> integerLiteral(const J& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kIntegerLiteralSubtype) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

Result<nlohmann::json> ParseJson(std::string_view text) { return parse<nlohmann::json>(text); }

Result<nlohmann::ordered_json> ParseOrderedJson(std::string_view text) {
  return parse<nlohmann::ordered_json>(text);
}

bool IsJsonDocument(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return false;
  const PreparedText prepared(text);
  return !prepared.TooDeep() && nlohmann::json::accept(prepared.Text());
}

bool JsonNestsTooDeep(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return false;
  const PreparedText prepared(text);
  // The library's parser keeps its own stack, so it checks any depth.
  return prepared.TooDeep() && nlohmann::json::accept(prepared.Text());
}

nlohmann::json JsonInteger(std::string_view literal) {
  const char* end = literal.data() + literal.size();
  if (std::int64_t v = 0; std::from_chars(literal.data(), end, v).ec == std::errc{}) return v;
  if (std::uint64_t v = 0; std::from_chars(literal.data(), end, v).ec == std::errc{}) return v;
  return nlohmann::json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()), kIntegerLiteralSubtype);
}

std::optional<std::string_view> IntegerLiteral(const nlohmann::json& value) { return integerLiteral(value); }
std::optional<std::string_view> IntegerLiteral(const nlohmann::ordered_json& value) { return integerLiteral(value); }

}  // namespace quarn::base
