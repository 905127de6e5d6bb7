#include "base/sys/read_all.h"

#include <unistd.h>

#include <cerrno>

namespace quarn::base {

int ReadPieces(int fd, const std::function<bool(std::string_view)>& sink) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0 || !sink(std::string_view(buf, static_cast<size_t>(n)))) return 0;
  }
}

int ReadAll(int fd, std::string& data, std::size_t limit) {
  return ReadPieces(fd, [&](std::string_view piece) {
    data.append(piece);
    return data.size() <= limit;
  });
}

}  // namespace quarn::base
