#include "output/table_aligner.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"

namespace quarn::output {

void TabAligner::Write(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\v' && c != '\n' && c != '\f') continue;
    buf_.append(text.substr(start, i - start));
    start = i + 1;
    const std::size_t cells = terminateCell();
    if (c == '\n' || c == '\f') {
      line_ends_.push_back(cells_.size());
      // Lines after a one-cell line never share a column with those before it, so the
      // buffered part can be laid out now.
      if (c == '\f' || cells == 1) flushPending();
    }
  }
  buf_.append(text.substr(start));
}

std::string TabAligner::Flush() {
  std::string all;
  Flush([&](std::string_view piece) { all += piece; });
  return all;
}

void TabAligner::Flush(const Sink& sink) {
  out_.SetSink(&sink);
  flushPending();
  out_.Flush();
  out_.SetSink(nullptr);
}

void TabAligner::flushPending() {
  if (buf_.size() > cell_start_) terminateCell();
  layout(0, lineCount());
  reset();
}

std::size_t TabAligner::terminateCell() {
  const std::string_view text = std::string_view(buf_).substr(cell_start_);
  cells_.push_back(Cell{text.size(), base::RuneCount(text)});
  cell_start_ = buf_.size();
  return lineSize(lineCount() - 1);
}

std::size_t TabAligner::lineStart(std::size_t line) const { return line == 0 ? 0 : line_ends_[line - 1]; }

std::size_t TabAligner::lineSize(std::size_t line) const {
  const std::size_t end = line < line_ends_.size() ? line_ends_[line] : cells_.size();
  return end - lineStart(line);
}

// Lays out lines [line0, line1) given the widths of the columns left of widths_.size():
// each run of lines that has a cell in the next column is a block that fixes that column's
// width, and is laid out recursively for the columns further right.
void TabAligner::layout(std::size_t line0, std::size_t line1) {
  const std::size_t column = widths_.size();
  for (std::size_t cur = line0; cur < line1; ++cur) {
    if (column + 1 >= lineSize(cur)) continue;
    writeLines(line0, cur);
    line0 = cur;
    std::size_t width = min_width_;
    for (; cur < line1 && column + 1 < lineSize(cur); ++cur) {
      width = std::max(width, cells_[lineStart(cur) + column].width + padding_);
    }
    widths_.push_back(width);
    layout(line0, cur);
    widths_.pop_back();
    line0 = cur;
    if (cur == line1) break;
  }
  writeLines(line0, line1);
}

void TabAligner::writeLines(std::size_t line0, std::size_t line1) {
  for (std::size_t i = line0; i < line1; ++i) {
    const std::size_t first = lineStart(i);
    for (std::size_t j = 0; j < lineSize(i); ++j) {
      const Cell& cell = cells_[first + j];
      out_.Text().append(buf_, pos_, cell.size);
      pos_ += cell.size;
      if (j < widths_.size() && widths_[j] > cell.width) out_.Text().append(widths_[j] - cell.width, pad_char_);
    }
    // The last line is the one still open; it has no line break of its own.
    if (i + 1 < lineCount()) out_.Text() += '\n';
    out_.FlushIfFull();
  }
}

void TabAligner::reset() {
  buf_.clear();
  cell_start_ = 0;
  cells_.clear();
  line_ends_.clear();
  widths_.clear();
  pos_ = 0;
}

bool FixedColumns::Measure(std::size_t column, std::string_view cell) {
  if (cell.find_first_of("\t\v\n\f") != std::string_view::npos) return false;
  widths_[column] = std::max(widths_[column], base::RuneCount(cell));
  return true;
}

void FixedColumns::Write(std::size_t column, std::string_view cell, std::string& out) const {
  out += cell;
  if (column + 1 == widths_.size()) {
    out += '\n';
    return;
  }
  out.append(widths_[column] + padding_ - base::RuneCount(cell), pad_char_);
}

}  // namespace quarn::output
