// Tab-stop alignment of text cells: columns as wide as their widest cell, measured in code points.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/piece_buffer.h"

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

  using Sink = base::PieceBuffer::Sink;

  void Write(std::string_view text);
  /// Ends the pending cell, lays out everything written since the last flush and returns it.
  [[nodiscard]] std::string Flush();
  /// As Flush, handing the text to `sink` in pieces of about 64 KiB as it is laid out.
  void Flush(const Sink& sink);

 private:
  struct Cell {
    std::size_t size = 0;   // bytes in buf_
    std::size_t width = 0;  // code points
  };

  std::size_t terminateCell();
  void flushPending();
  std::size_t lineCount() const { return line_ends_.size() + 1; }
  std::size_t lineStart(std::size_t line) const;
  std::size_t lineSize(std::size_t line) const;
  void layout(std::size_t line0, std::size_t line1);
  void writeLines(std::size_t line0, std::size_t line1);
  void reset();

  std::size_t min_width_;
  std::size_t padding_;
  char pad_char_;
  std::string buf_;             // cell texts without their terminators
  std::size_t cell_start_ = 0;  // where the pending cell begins in buf_
  // The cells of the buffered lines, one after another; line i ends at line_ends_[i], and
  // the last line, still open, at the end. Flat, so a million lines are two allocations.
  std::vector<Cell> cells_;
  std::vector<std::size_t> line_ends_;
  std::vector<std::size_t> widths_;  // widths of the columns being laid out
  std::size_t pos_ = 0;              // next unwritten byte of buf_
  base::PieceBuffer out_;            // with a sink while Flush(sink) runs
};

/// The layout TabAligner(0, padding, pad_char) gives lines that all have one cell per
/// column, none holding "\t", "\v", "\n" or "\f": every column but the last as wide as its
/// widest cell plus `padding`. Made in two passes instead of holding the text: Measure every
/// cell, then Write every cell again in the same order.
class FixedColumns {
 public:
  FixedColumns(std::size_t columns, std::size_t padding, char pad_char)
      : widths_(columns), padding_(padding), pad_char_(pad_char) {}

  /// Takes the cell's width into its column's; false when the cell holds a character that
  /// would make TabAligner split it, and the layout does not apply.
  [[nodiscard]] bool Measure(std::size_t column, std::string_view cell);
  /// Appends the cell and its padding to `out`, a line feed after the last column.
  void Write(std::size_t column, std::string_view cell, std::string& out) const;

 private:
  std::vector<std::size_t> widths_;
  std::size_t padding_;
  char pad_char_;
};

}  // namespace quarn::output
