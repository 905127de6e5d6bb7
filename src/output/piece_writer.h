// Text for an output stream gathered into pieces of about 64 KiB: a million short lines cost a
// few dozen writes, not a million, and none of the output is held whole.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "output/output.h"

namespace quarn::output {

class PieceWriter {
 public:
  explicit PieceWriter(std::ostream& sink) : sink_(sink) {}

  void Add(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kPieceSize) flush();
  }

  /// The first write that failed so far, if any.
  [[nodiscard]] const base::Status& Written() const { return status_; }

  /// Writes what is left; the first write that failed, if any.
  base::Status Finish() {
    flush();
    return status_;
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 16;

  void flush() {
    if (status_ && !buffer_.empty()) status_ = writeOutput(sink_, buffer_);
    buffer_.clear();
  }

  std::ostream& sink_;
  std::string buffer_;
  base::Status status_;
};

}  // namespace quarn::output
