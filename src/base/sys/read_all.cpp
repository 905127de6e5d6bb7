#include "base/sys/read_all.h"

#include <unistd.h>

#include <cerrno>

namespace quarn::base {

int ReadAll(int fd, std::string& data, std::size_t limit) {
  char buf[65536];
  while (data.size() <= limit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace quarn::base
