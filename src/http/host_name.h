// A host as a user names it: its one normal form, and the base URL requests to it start from.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::http {

/// The one normal form of a hostname: trimmed of white space (Unicode's too), every
/// trailing "/" removed, a leading "https://" removed, a leading "http://" kept (in lower
/// case; schemes match in any case). The normal form of a normal form is itself.
std::string NormalizeHostname(std::string_view host);

/// The URL a request target is appended to: the normal form of `hostname`, after
/// "https://" unless it keeps "http://". Fails with "empty hostname" when the normal form is
/// empty.
base::Result<std::string> BaseURL(std::string_view hostname);

}  // namespace quarn::http
