#include "cli/fd_output.h"

#include <cstring>
#include <string>

#include "base/os_error.h"
#include "base/sys/write_all.h"
#include "base/text.h"

namespace quarn::cli {

FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

FdOutputBuffer::~FdOutputBuffer() { drain(); }

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize size) {
  if (failure_ != 0) return 0;
  const auto n = static_cast<size_t>(size);
  if (n <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
  }
  // Too big for what is left: out go the buffer, then the piece itself, uncopied.
  if (!drain() || !writeAll(data, n)) return 0;
  return size;
}

int FdOutputBuffer::sync() { return drain() ? 0 : -1; }

bool FdOutputBuffer::drain() {
  const bool ok = failure_ == 0 && writeAll(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

bool FdOutputBuffer::writeAll(const char* data, size_t size) {
  failure_ = base::WriteAll(fd_, std::string_view(data, size));
  return failure_ == 0;
}

base::Status FlushOutput(std::ostream& out) {
  out.flush();
  if (const auto* fd = dynamic_cast<const FdOutputBuffer*>(out.rdbuf()); fd != nullptr && fd->Failure() != 0) {
    return base::Fail("write output: " + base::ErrnoText(fd->Failure()));
  }
  if (!out) return base::Fail("write output failed");
  return {};
}

}  // namespace quarn::cli
