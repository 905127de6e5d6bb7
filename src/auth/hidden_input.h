// Hidden input on a terminal: raw mode, byte by byte, the previous mode restored on every way out.
#pragma once

#include <string>

#include "base/input.h"
#include "base/error.h"

namespace quarn::auth {

/// Reads one secret from the terminal behind `in` without echo. In raw mode: 3 (Ctrl-C),
/// 4 (Ctrl-D) or SIGINT fail with "interrupted"; 8 and 127 drop the last byte collected;
/// 10 or 13 end the input; the end of input ends it without error; other bytes are
/// collected. The result is trimmed. The terminal's mode is restored on every way out;
/// a failed restore after a good read is the error. When raw mode cannot be entered,
/// one line is read with echo switched off instead.
base::Result<std::string> readPasswordRobust(base::Input& in);

}  // namespace quarn::auth
