// URLs through libcurl's URL API: reference resolution and origins.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"

namespace quarn::http {

/// `reference` (a Location header, say) resolved against the absolute URL `base` by the
/// standard reference resolution, without fragment or user information: the URL a request
/// would go to. Fails with the parser's reason in plain words ("bad IPv6 address").
base::Result<std::string> ResolveReference(const std::string& base, const std::string& reference);

/// "scheme://host:port", scheme and host lower-cased, the scheme's default port filled in;
/// nullopt when `url` is not an absolute URL with a host.
std::optional<std::string> URLOrigin(const std::string& url);

}  // namespace quarn::http
