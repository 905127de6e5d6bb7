// YAML scalars that YAML 1.1 and 1.2 readers both read back as the string they were written
// from.
#pragma once

#include <string>
#include <string_view>

namespace quarn::base {

/// `text`, which must be valid UTF-8, as one YAML scalar that YAML 1.1 and 1.2 readers both
/// read back as exactly that string: plain where that is safe, otherwise double-quoted with
/// every control, line-separator and byte-order character escaped.
[[nodiscard]] std::string YamlString(std::string_view text);

/// Whether a YAML 1.1 or 1.2 reader resolves the plain scalar `text` to a number, a base-60
/// value or a date rather than a string (so YamlString quotes it): 1_000, -0x1f, 017, 0b1,
/// 1:30, .5, 1e3, .inf, 2001-12-14 and their upper-case forms.
[[nodiscard]] bool YamlLooksNumeric(std::string_view text);

}  // namespace quarn::base
