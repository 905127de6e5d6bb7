// Reading a credential: all of standard input, hidden terminal input, or one piped line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/input.h"
#include "base/error.h"

namespace quarn::auth {

/// A secret, trimmed: all of `in` when `read_all`; else on a terminal the prompt
/// "? Paste your <label>: " on `err`, hidden input and a line feed; else the next line
/// without a prompt.
base::Result<std::string> readSecret(base::Input& in, std::ostream& err, std::string_view label, bool read_all);

/// readSecret with the prompt "? Paste your authentication token: ".
base::Result<std::string> readToken(base::Input& in, std::ostream& err, bool read_all);

/// The next line, trimmed.
base::Result<std::string> readTrimmedLine(base::Input& in);

}  // namespace quarn::auth
