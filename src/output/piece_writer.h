// Text for an output stream gathered into pieces of about 64 KiB: a million short lines cost a
// few dozen writes, not a million, and none of the output is held whole.
#pragma once

#include <ostream>
#include <string_view>

#include "base/error.h"
#include "base/piece_buffer.h"
#include "output/output.h"

namespace quarn::output {

class PieceWriter {
 public:
  explicit PieceWriter(std::ostream& sink) : sink_(sink) {}
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  void Add(std::string_view text) {
    pieces_.Text() += text;
    pieces_.FlushIfFull();
  }

  /// The first write that failed so far, if any.
  [[nodiscard]] const base::Status& Written() const { return status_; }

  /// Writes what is left; the first write that failed, if any.
  base::Status Finish() {
    pieces_.Flush();
    return status_;
  }

 private:
  std::ostream& sink_;
  base::Status status_;
  // After a failed write the rest is dropped.
  const base::PieceBuffer::Sink write_ = [this](std::string_view piece) {
    if (status_) status_ = writeOutput(sink_, piece);
  };
  base::PieceBuffer pieces_{&write_};
};

}  // namespace quarn::output
