#include "base/sys/temp_dir.h"

#include <cstdlib>

namespace quarn::base {

std::string SystemTempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace quarn::base
