// Tab-stop alignment of text cells: columns as wide as their widest cell, measured in code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::output {

/// Collects text in which "\t" (or "\v") ends a cell and "\n" ends a line, and lays it out
/// as elastic tab stops: within a block of consecutive lines that all have a cell in some
/// column, that column is as wide as its widest cell (in code points, each invalid byte
/// counting as one) plus `padding`, at least `min_width`, and shorter cells are followed by
/// `pad_char`. The last cell of a line is not part of any column and gets no fill. A line
/// with a single cell, or "\f", ends every block.
class TabAligner {
 public:
  TabAligner(std::size_t min_width, std::size_t padding, char pad_char)
      : min_width_(min_width), padding_(padding), pad_char_(pad_char) {}

  void Write(std::string_view text);
  /// Ends the pending cell, lays out everything written since the last flush and returns it.
  [[nodiscard]] std::string Flush();

 private:
  struct Cell {
    std::size_t size = 0;   // bytes in buf_
    std::size_t width = 0;  // code points
  };
  using Line = std::vector<Cell>;

  std::size_t terminateCell();
  void flushPending();
  void layout(std::size_t line0, std::size_t line1);
  void writeLines(std::size_t line0, std::size_t line1);
  void reset();

  std::size_t min_width_;
  std::size_t padding_;
  char pad_char_;
  std::string buf_;             // cell texts without their terminators
  std::size_t cell_start_ = 0;  // where the pending cell begins in buf_
  std::vector<Line> lines_{Line{}};
  std::vector<std::size_t> widths_;  // widths of the columns being laid out
  std::size_t pos_ = 0;              // next unwritten byte of buf_
  std::string out_;
};

}  // namespace quarn::output
