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
      lines_.emplace_back();
      // Lines after a one-cell line never share a column with those before it, so the
      // buffered part can be laid out now.
      if (c == '\f' || cells == 1) flushPending();
    }
  }
  buf_.append(text.substr(start));
}

std::string TabAligner::Flush() {
  flushPending();
  return std::exchange(out_, {});
}

void TabAligner::flushPending() {
  if (buf_.size() > cell_start_) terminateCell();
  layout(0, lines_.size());
  reset();
}

std::size_t TabAligner::terminateCell() {
  const std::string_view text = std::string_view(buf_).substr(cell_start_);
  lines_.back().push_back(Cell{text.size(), base::RuneCount(text)});
  cell_start_ = buf_.size();
  return lines_.back().size();
}

// Lays out lines [line0, line1) given the widths of the columns left of widths_.size():
// each run of lines that has a cell in the next column is a block that fixes that column's
// width, and is laid out recursively for the columns further right.
void TabAligner::layout(std::size_t line0, std::size_t line1) {
  const std::size_t column = widths_.size();
  for (std::size_t cur = line0; cur < line1; ++cur) {
    if (column + 1 >= lines_[cur].size()) continue;
    writeLines(line0, cur);
    line0 = cur;
    std::size_t width = min_width_;
    for (; cur < line1 && column + 1 < lines_[cur].size(); ++cur) {
      width = std::max(width, lines_[cur][column].width + padding_);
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
    const Line& line = lines_[i];
    for (std::size_t j = 0; j < line.size(); ++j) {
      out_.append(buf_, pos_, line[j].size);
      pos_ += line[j].size;
      if (j < widths_.size() && widths_[j] > line[j].width) out_.append(widths_[j] - line[j].width, pad_char_);
    }
    // The last line is the one still open; it has no line break of its own.
    if (i + 1 < lines_.size()) out_ += '\n';
  }
}

void TabAligner::reset() {
  buf_.clear();
  cell_start_ = 0;
  lines_.assign(1, Line{});
  widths_.clear();
  pos_ = 0;
}

}  // namespace quarn::output
