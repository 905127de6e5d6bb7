#include "base/json/reader.h"

#include <charconv>

#include "base/json/byte_scan.h"
#include "base/json/depth.h"
#include "base/json/string_literal.h"
#include "base/json/value_skip.h"

namespace quarn::base {

void JsonReader::skipSpace() { pos_ = SkipJsonSpace(text_, pos_); }

bool JsonReader::fail() {
  failed_ = true;
  return false;
}

bool JsonReader::expect(char c) { return consume(c) || fail(); }

bool JsonReader::consume(char c) {
  if (failed_) return false;
  skipSpace();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

// Deeper documents are refused, as ParseJson refuses them.
bool JsonReader::enter() {
  if (++depth_ > kMaxJsonDepth) return fail();
  return true;
}

bool JsonReader::Null() {
  if (failed_) return false;
  skipSpace();
  if (text_.substr(pos_).starts_with("null")) {
    pos_ += 4;
    return true;
  }
  return false;
}

bool JsonReader::literal(std::string_view word) {
  skipSpace();
  if (!text_.substr(pos_).starts_with(word)) return fail();
  pos_ += word.size();
  return true;
}

bool JsonReader::readString(std::string& out) {
  if (!expect('"')) return false;
  out.clear();
  const std::size_t end = UnescapeJsonString(text_, pos_, out);
  if (end == std::string_view::npos) return fail();
  pos_ = end;
  return true;
}

bool JsonReader::readKey(std::string_view& key) {
  if (!expect('"')) return false;
  // Keys of plain ASCII are used in place.
  const std::size_t end = FindJsonStop<JsonStops::kNonAscii>(text_, pos_);
  if (end < text_.size() && text_[end] == '"') {
    key = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  --pos_;
  if (!readString(key_scratch_)) return false;
  key = key_scratch_;
  return true;
}

bool JsonReader::number(std::string_view& digits) {
  skipSpace();
  const std::size_t end = SkipJsonNumber(text_, pos_);
  if (end == std::string_view::npos) return fail();
  digits = text_.substr(pos_, end - pos_);
  pos_ = end;
  return true;
}

bool JsonReader::String(std::string& out) {
  if (Null()) return true;
  return readString(out);
}

bool JsonReader::Bool(bool& out) {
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

bool JsonReader::Int(int& out) {
  if (Null()) return true;
  if (failed_) return false;
  std::string_view digits;
  if (!number(digits)) return false;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, out);
  if (ec != std::errc() || ptr != end) return fail();
  return true;
}

bool JsonReader::Skip() {
  if (failed_) return false;
  const std::size_t end = SkipJsonValue(text_, pos_, depth_);
  if (end == std::string_view::npos) return fail();
  pos_ = end;
  return true;
}

bool JsonReader::Raw(std::string_view& out) {
  if (failed_) return false;
  skipSpace();
  const std::size_t start = pos_;
  if (!Skip()) return false;
  out = text_.substr(start, pos_ - start);
  return true;
}

bool JsonReader::End() {
  if (failed_) return false;
  skipSpace();
  return pos_ == text_.size() || fail();
}

}  // namespace quarn::base
