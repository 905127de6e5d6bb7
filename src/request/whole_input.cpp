#include "request/whole_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <istream>
#include <new>
#include <utility>

#include "base/os_error.h"
#include "base/sys/read_all.h"
#include "base/sys/unique_fd.h"

namespace quarn::request {
namespace {

using base::Fail;

// "1 GiB", "64 KiB", "1000 bytes".
std::string sizeText(std::size_t n) {
  static constexpr std::pair<int, const char*> kUnits[] = {{30, " GiB"}, {20, " MiB"}, {10, " KiB"}};
  for (const auto& [shift, unit] : kUnits) {
    if (n > 0 && n % (std::size_t{1} << shift) == 0) return std::to_string(n >> shift) + unit;
  }
  return std::to_string(n) + " bytes";
}

std::unexpected<base::Error> tooLarge(std::string_view name, std::size_t limit) {
  return Fail("read " + std::string(name) + ": larger than " + sizeText(limit));
}

std::unexpected<base::Error> outOfMemory(std::string_view name) {
  return Fail("read " + std::string(name) + ": too large to hold in memory");
}

// Appends what `next` delivers (at most a buffer a call, 0 at the end) while it stays
// within the limit.
template <class Next>
base::Status drain(std::string& data, std::string_view name, std::size_t limit, Next next) {
  char buf[65536];
  while (const std::size_t n = next(buf, sizeof buf)) {
    if (n > limit - data.size()) return tooLarge(name, limit);
    data.append(buf, n);
  }
  return {};
}

}  // namespace

base::Result<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return Fail(base::OSError("open", path, errno));
  std::string data;
  try {
    // A regular file tells its size: one too large is refused unread, others are read
    // without regrowing.
    struct stat st {};
    if (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (static_cast<std::size_t>(st.st_size) > limit) return tooLarge(path, limit);
      data.reserve(static_cast<std::size_t>(st.st_size));
    }
    if (const int err = base::ReadAll(fd.Get(), data, limit); err != 0) return Fail(base::OSError("read", path, err));
  } catch (const std::bad_alloc&) {
    return outOfMemory(path);
  }
  if (data.size() > limit) return tooLarge(path, limit);
  return data;
}

base::Result<std::string> ReadWholeStream(std::istream& in, std::string_view name, std::size_t limit) {
  std::string data;
  try {
    QUARN_TRY(drain(data, name, limit, [&](char* buf, std::size_t size) {
      in.read(buf, static_cast<std::streamsize>(size));
      return static_cast<std::size_t>(in.gcount());
    }));
  } catch (const std::bad_alloc&) {
    return outOfMemory(name);
  }
  if (in.bad()) return Fail("read " + std::string(name) + ": input error");
  return data;
}

}  // namespace quarn::request
