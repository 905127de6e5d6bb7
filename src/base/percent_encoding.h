// Percent-encoding of URL path segments and query components.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::base {

/// One path segment: letters, digits, "-._~" and "$&+:=@" stay, every other byte is %XX.
[[nodiscard]] std::string EscapePathSegment(std::string_view s);
/// One query or form component: letters, digits and "-._~" stay, a blank is "+", every
/// other byte %XX.
[[nodiscard]] std::string EscapeQueryComponent(std::string_view s);
/// The inverse of EscapeQueryComponent; nullopt for a broken escape.
[[nodiscard]] std::optional<std::string> UnescapeQueryComponent(std::string_view s);
/// The first "%" of `s` not followed by two hex digits, with the (at most two) bytes after
/// it; empty when every escape is whole.
[[nodiscard]] std::string_view BrokenEscape(std::string_view s);

}  // namespace quarn::base
