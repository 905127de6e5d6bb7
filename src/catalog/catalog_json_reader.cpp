#include "catalog/catalog_json_reader.h"

#include <array>
#include <charconv>

#include "base/text.h"
#include "base/utf8.h"

namespace quarn::catalog {
namespace {

// Deeper documents are refused so that skipping cannot exhaust the stack.
constexpr int kMaxDepth = 10000;

// Bytes a string holds without ending it or needing a look: not the quote, not a backslash,
// not a control character.
constexpr auto kPlainStringByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x100; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return table;
}();

}  // namespace

void CatalogJsonReader::skipSpace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

bool CatalogJsonReader::fail() {
  failed_ = true;
  return false;
}

bool CatalogJsonReader::expect(char c) {
  if (failed_) return false;
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return fail();
}

bool CatalogJsonReader::consume(char c) {
  if (failed_) return false;
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

bool CatalogJsonReader::enter() {
  if (++depth_ > kMaxDepth) return fail();
  return true;
}

bool CatalogJsonReader::Null() {
  if (failed_) return false;
  skipSpace();
  if (text_.substr(pos_).starts_with("null")) {
    pos_ += 4;
    return true;
  }
  return false;
}

bool CatalogJsonReader::literal(std::string_view word) {
  skipSpace();
  if (!text_.substr(pos_).starts_with(word)) return fail();
  pos_ += word.size();
  return true;
}

bool CatalogJsonReader::readString(std::string& out) {
  if (!expect('"')) return false;
  const std::size_t start = pos_;
  bool ascii = true;
  // Most texts hold no escape and are taken in one piece.
  while (pos_ < text_.size() && kPlainStringByte[static_cast<unsigned char>(text_[pos_])]) ++pos_;
  for (std::size_t i = start; i < pos_ && ascii; ++i) ascii = static_cast<unsigned char>(text_[i]) < 0x80;
  out.assign(text_.substr(start, pos_ - start));
  while (true) {
    if (pos_ >= text_.size()) return fail();
    const auto c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '"') break;
    if (c < 0x20) return fail();
    if (c != '\\') {
      if (c >= 0x80) ascii = false;
      out += static_cast<char>(c);
      continue;
    }
    if (pos_ >= text_.size()) return fail();
    switch (text_[pos_++]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto hex4 = [&](char32_t& v) {
          if (pos_ + 4 > text_.size()) return false;
          v = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = base::HexDigitValue(text_[pos_ + static_cast<std::size_t>(i)]);
            if (h < 0) return false;
            v = v * 16 + static_cast<char32_t>(h);
          }
          pos_ += 4;
          return true;
        };
        char32_t r = 0;
        if (!hex4(r)) return fail();
        if (r >= 0xD800 && r < 0xDC00 && text_.substr(pos_).starts_with("\\u")) {
          const std::size_t save = pos_;
          pos_ += 2;
          char32_t low = 0;
          if (hex4(low) && low >= 0xDC00 && low < 0xE000) {
            r = 0x10000 + ((r - 0xD800) << 10) + (low - 0xDC00);
          } else {
            pos_ = save;
          }
        }
        base::AppendRune(out, r);  // a lone surrogate becomes U+FFFD
        break;
      }
      default:
        return fail();
    }
  }
  if (!ascii && !base::IsValidUtf8(out)) out = base::ToValidUtf8(out);
  return true;
}

bool CatalogJsonReader::skipString() {
  ++pos_;  // the opening quote
  while (pos_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '"') return true;
    if (c < 0x20) return fail();
    if (c == '\\') {
      if (pos_ >= text_.size()) return fail();
      const char e = text_[pos_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++pos_) {
          if (pos_ >= text_.size() || base::HexDigitValue(text_[pos_]) < 0) return fail();
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return fail();
      }
    }
  }
  return fail();
}

bool CatalogJsonReader::readKey(std::string_view& key) {
  if (!expect('"')) return false;
  // Keys without escapes are used in place.
  const std::size_t start = pos_;
  std::size_t end = start;
  while (end < text_.size() && kPlainStringByte[static_cast<unsigned char>(text_[end])]) ++end;
  if (end < text_.size() && text_[end] == '"') {
    key = text_.substr(start, end - start);
    pos_ = end + 1;
    return true;
  }
  --pos_;
  if (!readString(key_scratch_)) return false;
  key = key_scratch_;
  return true;
}

bool CatalogJsonReader::number(std::string_view& digits) {
  skipSpace();
  const std::size_t start = pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) break;
    ++pos_;
  }
  digits = text_.substr(start, pos_ - start);
  for (const char c : digits) {
    if (c >= '0' && c <= '9') return true;
  }
  return fail();
}

bool CatalogJsonReader::String(std::string& out) {
  if (Null()) return true;
  return readString(out);
}

bool CatalogJsonReader::Bool(bool& out) {
  if (Null()) return true;
  if (failed_) return false;
  skipSpace();
  if (text_.substr(pos_).starts_with("true")) {
    out = true;
    return literal("true");
  }
  out = false;
  return literal("false");
}

bool CatalogJsonReader::Int(int& out) {
  if (Null()) return true;
  if (failed_) return false;
  std::string_view digits;
  if (!number(digits)) return false;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, out);
  if (ec != std::errc() || ptr != end) return fail();
  return true;
}

bool CatalogJsonReader::Skip() {
  if (failed_) return false;
  skipSpace();
  if (pos_ >= text_.size()) return fail();
  switch (text_[pos_]) {
    case '{': return Object([&](std::string_view) { return Skip(); });
    case '[': return Array([&] { return Skip(); });
    case '"':
      return skipString();
    case 't': return literal("true");
    case 'f': return literal("false");
    case 'n': return literal("null");
    default: {
      std::string_view digits;
      return number(digits);
    }
  }
}

bool CatalogJsonReader::Raw(std::string_view& out) {
  if (failed_) return false;
  skipSpace();
  const std::size_t start = pos_;
  if (!Skip()) return false;
  out = text_.substr(start, pos_ - start);
  return true;
}

bool CatalogJsonReader::End() {
  if (failed_) return false;
  skipSpace();
  return pos_ == text_.size() || fail();
}

}  // namespace quarn::catalog
