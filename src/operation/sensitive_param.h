// Which parameters carry secrets: the one test that input companions, the catalog and the
// command builder share.
#pragma once

#include <string>
#include <string_view>

#include "operation/command_spec.h"

namespace quarn::operation {

/// Lower-cased text keeping only a-z and 0-9 ("X-API-Key" -> "xapikey").
std::string sensitiveNameKey(std::string_view text);
/// A "string" parameter whose format is "password" or whose name or flag looks like a secret.
bool isSensitiveStringParam(const ParamSpec& p);

}  // namespace quarn::operation
