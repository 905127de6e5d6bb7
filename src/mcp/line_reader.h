// Newline-delimited messages read from a stream, each within a size limit.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

namespace quarn::mcp {

/// One line of input without its line feed (and a carriage return before it). A line longer
/// than the limit comes back empty and marked: its bytes are skipped, not kept.
struct Line {
  std::string text;
  bool too_long = false;
};

/// Reads lines as they arrive: a byte at a time from the stream's buffer, so a line is handed
/// on as soon as its line feed is read, without waiting for more input.
class LineReader {
 public:
  LineReader(std::istream& in, std::size_t limit) : in_(in), limit_(limit) {}

  /// The next line; nullopt at the end of input. A last line without a line feed counts.
  [[nodiscard]] std::optional<Line> Next();

 private:
  std::istream& in_;
  std::size_t limit_;
};

}  // namespace quarn::mcp
