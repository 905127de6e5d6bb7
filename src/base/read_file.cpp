#include "base/read_file.h"

#include <fcntl.h>

#include <cerrno>

#include "base/os_error.h"
#include "base/sys/read_all.h"
#include "base/sys/unique_fd.h"

namespace quarn::base {

Result<std::string> ReadFile(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return Fail(OSError("open", path, errno));
  std::string data;
  if (const int err = ReadAll(fd.Get(), data); err != 0) return Fail(OSError("read", path, err));
  return data;
}

}  // namespace quarn::base
