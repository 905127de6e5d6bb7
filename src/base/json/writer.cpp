#include "base/json/writer.h"

#include <charconv>

#include "base/json/number_text.h"

namespace quarn::base {

void JsonWriter::Int(std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  Literal(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::Number(double x) { Literal(FormatNumberECMA(x)); }

void JsonWriter::EndDocument() {
  if (indented_) out() += '\n';
  pieces_.Flush();
}

}  // namespace quarn::base
