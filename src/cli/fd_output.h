// Buffered output to a file descriptor that remembers why writing failed.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

#include "base/error.h"

namespace quarn::cli {

/// A stream buffer over a file descriptor (standard output). Once a write fails, everything
/// after it is dropped and the stream goes bad; the reason stays for FlushOutput to report.
class FdOutputBuffer final : public std::streambuf {
 public:
  explicit FdOutputBuffer(int fd);
  ~FdOutputBuffer() override;
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

  /// The errno of the first failed write, 0 while every write succeeded.
  [[nodiscard]] int Failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool drain();
  bool writeAll(const char* data, size_t size);

  int fd_;
  int failure_ = 0;
  std::array<char, 64 * 1024> buffer_;
};

/// Flushes `out` and tells whether all that was written to it arrived: a failure reads
/// "write output: no space left on device" (the reason when `out` writes through an
/// FdOutputBuffer).
base::Status FlushOutput(std::ostream& out);

}  // namespace quarn::cli
