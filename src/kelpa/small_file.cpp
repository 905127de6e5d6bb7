#include "kelpa/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

#include "base/sys/read_all.h"
#include "base/sys/unique_fd.h"

namespace kelpa {
namespace {

bool smallRegular(const struct stat& st, size_t limit) {
  return S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) <= limit;
}

}  // namespace

std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit) {
  // Looked at before opening: opening a device node can have effects of its own.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !smallRegular(st, limit)) return std::nullopt;
  // The entry may be swapped between the look and the open: what was opened is judged again,
  // and a pipe put there in between does not keep the open waiting for a writer.
  const quarn::base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd.Valid()) return std::nullopt;
  if (::fstat(fd.Get(), &st) != 0 || !smallRegular(st, limit)) return std::nullopt;
  // Read past the limit, so a file that grew since fstat is still refused.
  std::string data;
  if (quarn::base::ReadAll(fd.Get(), data, limit) != 0 || data.size() > limit) return std::nullopt;
  return data;
}

}  // namespace kelpa
