#include "base/os_error.h"

#include <cctype>
#include <cstring>

namespace quarn::base {

std::string ErrnoText(int err) {
  std::string s = std::strerror(err);
  // "No such file or directory" -> "no such file or directory"; acronyms ("EOF") stay.
  if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
      std::islower(static_cast<unsigned char>(s[1]))) {
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  }
  return s;
}

Error OSError(std::string_view op, std::string_view path, int err) {
  return Error::New(std::string(op) + " " + std::string(path) + ": " + ErrnoText(err));
}

}  // namespace quarn::base
