// One buffered reader of a command's standard input, shared by all of its prompts.
#pragma once

#include <iosfwd>
#include <string>

#include "base/error.h"

namespace quarn::base {

/// Reads either a stream or a file descriptor through one buffer, so that each prompt
/// gets the next line even when a pipe delivers several lines at once, and hidden
/// terminal input continues where the last line read stopped.
class Input {
 public:
  /// Reads `in`. The process's std::cin is read through descriptor 0 instead, so that
  /// terminal detection and raw reads see the same bytes as line reads.
  static Input ForStream(std::istream& in);
  /// Reads descriptor `fd`, which the caller keeps open.
  static Input ForDescriptor(int fd);

  /// Whether the input is a terminal (never for a stream other than std::cin).
  [[nodiscard]] bool IsTerminal() const;
  /// Whether the input is a character device (a terminal, /dev/null, ...).
  [[nodiscard]] bool IsCharacterDevice() const;
  /// The descriptor read, or -1 for a stream.
  [[nodiscard]] int Descriptor() const { return fd_; }

  /// Up to and including the next line feed; at the end of input whatever was read
  /// (possibly nothing), without error. Fails with "read stdin: <reason>", and with
  /// "read stdin: line longer than <limit> bytes" when no line feed comes within `limit`
  /// bytes (an endless device such as /dev/zero never ends a line).
  Result<std::string> ReadLine(size_t limit = std::string::npos);
  /// Everything up to the end of input.
  Result<std::string> ReadAll();

  static constexpr int kEnd = -1;    ///< ReadByte: end of input
  static constexpr int kWoken = -2;  ///< ReadByte: `wake_fd` became readable first
  /// The next byte (0-255), kEnd, or kWoken when reading a descriptor and `wake_fd`
  /// (when not -1) becomes readable before any input arrives.
  Result<int> ReadByte(int wake_fd = -1);

 private:
  Input(std::istream* in, int fd) : in_(in), fd_(fd) {}
  // Appends more input to buf_; false at the end of input.
  Result<bool> fill(int wake_fd, bool& woken);

  std::istream* in_ = nullptr;
  int fd_ = -1;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace quarn::base
