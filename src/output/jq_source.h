// The text libjq compiles for a --jq program, and the library's compile messages read back in
// terms of the program as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarn::output {

/// JqPrelude() followed by `program`. Fails with "jq: modules are not supported: a program
/// cannot import, include or declare one" when the program begins (after blanks and
/// comments) with an import, include or module directive: the library would look for files
/// on a search path, and aborts without one.
[[nodiscard]] base::Result<std::string> JqSource(std::string_view program);

/// The library's messages for a program that does not compile, one a line: "jq: error: "
/// and the final count left out, trailing blanks trimmed, and the prelude removed from the
/// first line of the program where a message shows it.
[[nodiscard]] std::string JqCompileMessage(const std::vector<std::string>& messages);

}  // namespace quarn::output
