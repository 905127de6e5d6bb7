// Unicode letter case for search: simple lower-case mapping and the upper/lower letter classes.
#pragma once

#include <string>
#include <string_view>

namespace quarn::catalog {

/// The simple lower-case mapping of the Unicode character database (U+0130 gives "i").
[[nodiscard]] char32_t searchToLower(char32_t r);
/// General category Lu.
[[nodiscard]] bool isUpperLetter(char32_t r);
/// General category Ll.
[[nodiscard]] bool isLowerLetter(char32_t r);

/// Every character lower-cased; each invalid UTF-8 byte becomes U+FFFD.
[[nodiscard]] std::string lowerSearchText(std::string_view s);

}  // namespace quarn::catalog
