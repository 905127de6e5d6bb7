#include "kelpa/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kelpa {
namespace {

bool smallRegular(const struct stat& st, size_t limit) {
  return S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) <= limit;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { ::close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit) {
  // Looked at before opening: opening a device node can have effects of its own.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !smallRegular(st, limit)) return std::nullopt;
  // The entry may be swapped between the look and the open: what was opened is judged again,
  // and a pipe put there in between does not keep the open waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  FdCloser closer(fd);
  if (::fstat(fd, &st) != 0 || !smallRegular(st, limit)) return std::nullopt;
  // Read one byte past the limit, so a file that grew since fstat is still refused.
  std::string data(limit + 1, '\0');
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > limit) return std::nullopt;
  data.resize(got);
  return data;
}

}  // namespace kelpa
