#include "catalog/catalog_json_writer.h"

#include <algorithm>
#include <array>

#include "base/json.h"

namespace quarn::catalog {
namespace {

// Bytes that a JSON string holds as they are, by the base writer's rules; anything beyond
// ASCII is left to it, for invalid UTF-8 and the line separators.
constexpr auto kPlainByte = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = true;
  for (const char c : {'"', '\\', '<', '>', '&'}) table[static_cast<unsigned char>(c)] = false;
  return table;
}();

bool plain(std::string_view s) {
  for (const char c : s) {
    if (!kPlainByte[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

void appendString(std::string& out, std::string_view s) {
  if (plain(s)) {
    out += '"';
    out += s;
    out += '"';
  } else {
    out += base::QuoteJsonString(s);
  }
}

}  // namespace

void CatalogJsonWriter::beforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  if (indented_) {
    out_ += '\n';
    out_.append(has_items_.size() * 2, ' ');
  }
}

void CatalogJsonWriter::open(char c) {
  beforeValue();
  out_ += c;
  has_items_.push_back(false);
}

void CatalogJsonWriter::close(char c) {
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  if (had_items && indented_) {
    out_ += '\n';
    out_.append(has_items_.size() * 2, ' ');
  }
  out_ += c;
}

void CatalogJsonWriter::Key(std::string_view key) {
  beforeValue();
  appendString(out_, key);
  out_ += indented_ ? ": " : ":";
  after_key_ = true;
}

void CatalogJsonWriter::String(std::string_view s) {
  beforeValue();
  appendString(out_, s);
}

void CatalogJsonWriter::Bool(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
}

void CatalogJsonWriter::Int(std::int64_t n) {
  beforeValue();
  out_ += std::to_string(n);
}

void CatalogJsonWriter::Null() {
  beforeValue();
  out_ += "null";
}

void CatalogJsonWriter::Value(const nlohmann::ordered_json& value) {
  beforeValue();
  if (!indented_) {
    out_ += base::WriteJsonCompact(value);
    return;
  }
  std::string text = base::WriteJsonIndented(value);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Strings never hold a raw line break, so every one starts a line to indent.
  const std::string indent(has_items_.size() * 2, ' ');
  for (const char c : text) {
    out_ += c;
    if (c == '\n') out_ += indent;
  }
}

void CatalogJsonWriter::RawValue(std::string_view json) {
  beforeValue();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (!indented_ && std::none_of(json.begin(), json.end(), space)) {
    out_ += json;  // already compact
    return;
  }
  std::size_t depth = has_items_.size();
  auto newline = [&] {
    if (!indented_) return;
    out_ += '\n';
    out_.append(depth * 2, ' ');
  };
  auto nextSignificant = [&](std::size_t i) {
    while (i < json.size() && space(json[i])) ++i;
    return i < json.size() ? json[i] : '\0';
  };
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    switch (c) {
      case ' ': case '\t': case '\n': case '\r':
        break;
      case '"': {
        // The whole string, escapes included.
        std::size_t end = i + 1;
        while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
        out_.append(json.substr(i, end + 1 - i));
        i = end;
        break;
      }
      case '{': case '[': {
        const char close = c == '{' ? '}' : ']';
        out_ += c;
        if (nextSignificant(i + 1) == close) {
          out_ += close;
          i = json.find(close, i + 1);
        } else {
          ++depth;
          newline();
        }
        break;
      }
      case '}': case ']':
        --depth;
        newline();
        out_ += c;
        break;
      case ',':
        out_ += ',';
        newline();
        break;
      case ':':
        out_ += indented_ ? ": " : ":";
        break;
      default:
        out_ += c;
    }
  }
}

void CatalogJsonWriter::OptionalString(std::string_view key, std::string_view s) {
  if (s.empty()) return;
  Key(key);
  String(s);
}

void CatalogJsonWriter::Strings(std::string_view key, const std::vector<std::string>& list) {
  Key(key);
  BeginArray();
  for (const std::string& s : list) String(s);
  EndArray();
}

void CatalogJsonWriter::OptionalStrings(std::string_view key, const std::vector<std::string>& list) {
  if (!list.empty()) Strings(key, list);
}

}  // namespace quarn::catalog
