// The natural order of YAML mapping keys: digit runs by their value, letters after what is not one.
#pragma once

#include <string_view>

namespace quarn::output {

/// Natural order of mapping keys, compared character by character: two differing letters
/// by code point; a letter against a non-letter puts the non-letter first, except right
/// after a shared digit, where the letter comes first; otherwise the digit runs starting
/// there by numeric value, then by length, then by code point. A prefix sorts first.
[[nodiscard]] bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace quarn::output
