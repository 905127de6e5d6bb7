#include "base/os_error.h"

#include <cstring>

#include "base/text.h"

namespace quarn::base {

std::string ErrnoText(int err) {
  // "No such file or directory" -> "no such file or directory"; acronyms ("EOF") stay.
  return LowerSentenceStart(std::strerror(err));
}

Error OSError(std::string_view op, std::string_view path, int err) {
  return Error::New(std::string(op) + " " + std::string(path) + ": " + ErrnoText(err));
}

}  // namespace quarn::base
