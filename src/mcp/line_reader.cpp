#include "mcp/line_reader.h"

#include <istream>

namespace quarn::mcp {

std::optional<Line> LineReader::Next() {
  std::streambuf* buffer = in_.rdbuf();
  Line line;
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.too_long) continue;
    if (line.text.size() == limit_) {
      line.too_long = true;
      std::string().swap(line.text);
      continue;
    }
    line.text.push_back(static_cast<char>(c));
  }
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  return line;
}

}  // namespace quarn::mcp
