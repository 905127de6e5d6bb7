#include "base/input.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "base/os_error.h"
#include "base/sys/terminal.h"

namespace quarn::base {
namespace {

std::unexpected<Error> readFailure(int err) { return Fail("read stdin: " + ErrnoText(err)); }

}  // namespace

Input Input::ForStream(std::istream& in) {
  if (&in == &std::cin) return Input(nullptr, STDIN_FILENO);
  return Input(&in, -1);
}

Input Input::ForDescriptor(int fd) { return Input(nullptr, fd); }

bool Input::IsTerminal() const { return base::IsTerminal(fd_); }

bool Input::IsCharacterDevice() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
}

Result<bool> Input::fill(int wake_fd, bool& woken) {
  woken = false;
  if (eof_) return false;
  if (in_ != nullptr) {
    char c = 0;
    if (in_->get(c)) {
      buf_ += c;
      return true;
    }
    if (in_->bad()) return Fail("read stdin: input error");
    eof_ = true;
    return false;
  }
  for (;;) {
    if (wake_fd >= 0) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return readFailure(errno);
      }
      if (fds[1].revents != 0) {
        woken = true;
        return true;
      }
    }
    char chunk[4096];
    ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buf_.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    return readFailure(errno);
  }
}

Result<std::string> Input::ReadLine(size_t limit) {
  size_t scanned = pos_;
  for (;;) {
    if (size_t nl = buf_.find('\n', scanned); nl != std::string::npos && nl - pos_ <= limit) {
      std::string line = buf_.substr(pos_, nl + 1 - pos_);
      pos_ = nl + 1;
      return line;
    }
    if (buf_.size() - pos_ > limit) return Fail("read stdin: line longer than " + std::to_string(limit) + " bytes");
    scanned = buf_.size();
    bool woken = false;
    auto more = fill(-1, woken);
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      std::string rest = buf_.substr(pos_);
      pos_ = buf_.size();
      return rest;
    }
  }
}

Result<std::string> Input::ReadAll() {
  for (;;) {
    bool woken = false;
    auto more = fill(-1, woken);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
  }
  std::string rest = buf_.substr(pos_);
  pos_ = buf_.size();
  return rest;
}

Result<int> Input::ReadByte(int wake_fd) {
  while (pos_ >= buf_.size()) {
    buf_.clear();
    pos_ = 0;
    bool woken = false;
    auto more = fill(wake_fd, woken);
    if (!more) return std::unexpected(more.error());
    if (woken) return kWoken;
    if (!*more) return kEnd;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

}  // namespace quarn::base
