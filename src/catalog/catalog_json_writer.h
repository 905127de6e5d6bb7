// A streaming JSON writer with the layout of base/json.h, for catalog documents too large to
// build as a tree first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace quarn::catalog {

/// Values are written as they come: the caller writes keys and values in order and closes what
/// it opened. Layout and escaping match base::WriteJsonIndented and base::WriteJsonCompact,
/// without the final line feed.
class CatalogJsonWriter {
 public:
  explicit CatalogJsonWriter(base::JsonLayout layout) : indented_(layout == base::JsonLayout::kIndented) {}

  void BeginObject() { open('{'); }
  void EndObject() { close('}'); }
  void BeginArray() { open('['); }
  void EndArray() { close(']'); }
  void Key(std::string_view key);
  void String(std::string_view s);
  void Bool(bool b);
  void Int(std::int64_t n);
  void Null();
  /// A whole value written by the base writer, indented to the current depth.
  void Value(const nlohmann::ordered_json& value);
  /// The text of a valid JSON value whose strings are already escaped as this writer escapes
  /// them, laid out anew: white space outside strings is dropped, then indented if asked.
  void RawValue(std::string_view json);

  /// A key and a text, left out when the text is empty.
  void OptionalString(std::string_view key, std::string_view s);
  /// A key and a list of texts, always written.
  void Strings(std::string_view key, const std::vector<std::string>& list);
  /// A key and a list of texts, left out when the list is empty.
  void OptionalStrings(std::string_view key, const std::vector<std::string>& list);

  [[nodiscard]] std::string Take() { return std::move(out_); }

 private:
  void open(char c);
  void close(char c);
  // Separator and indentation before a value: after a key nothing, else a comma between
  // elements and, indented, a line break.
  void beforeValue();

  bool indented_;
  bool after_key_ = false;
  std::vector<bool> has_items_;  // one per open container
  std::string out_;
};

}  // namespace quarn::catalog
