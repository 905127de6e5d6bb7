// Where temporary files go.
#pragma once

#include <string>

namespace quarn::base {

/// $TMPDIR when set and not empty, else /tmp.
[[nodiscard]] std::string SystemTempDir();

}  // namespace quarn::base
