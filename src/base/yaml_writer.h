// YAML rendering of JSON values: block style, natural key order, strings quoted where a reader would retype them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json_tape.h"

namespace quarn::base {

/// `value` as one YAML document: block style with two-space indentation (sequences inside
/// mappings indented too), "{}" and "[]" for empty containers, mapping keys in NaturalLess
/// order, non-ASCII text as it is, no document start marker, a final line feed.
/// Strings are plain only where both YAML 1.1 and 1.2 readers read them back as the same
/// string, double-quoted with escapes otherwise; invalid UTF-8 bytes become U+FFFD.
/// Doubles, and integers up to 2^53 in magnitude, are written by FormatNumberG (1e+06);
/// larger integers keep their exact digits, however many; non-finite doubles are .inf, -.inf,
/// .nan. Fails only for discarded values and binary ones other than integer literals
/// (JsonInteger), with "yaml: unsupported value: binary".
[[nodiscard]] Result<std::string> WriteYaml(const nlohmann::json& value);

/// As WriteYaml(*ParseJson(text)) for the document recorded on `tape`, handed to `sink` in
/// pieces of about 64 KiB as it is produced: the value tree is never built.
void WriteYaml(const JsonTape& tape, const std::function<void(std::string_view)>& sink);

/// `text`, which must be valid UTF-8, as one YAML scalar that YAML 1.1 and 1.2 readers both
/// read back as exactly that string: plain where that is safe, otherwise double-quoted with
/// every control, line-separator and byte-order character escaped.
[[nodiscard]] std::string YamlString(std::string_view text);

/// Whether a YAML 1.1 or 1.2 reader resolves the plain scalar `text` to a number, a base-60
/// value or a date rather than a string (so YamlString quotes it): 1_000, -0x1f, 017, 0b1,
/// 1:30, .5, 1e3, .inf, 2001-12-14 and their upper-case forms.
[[nodiscard]] bool YamlLooksNumeric(std::string_view text);

/// Natural order of mapping keys, compared character by character: two differing letters
/// by code point; a letter against a non-letter puts the non-letter first, except right
/// after a shared digit, where the letter comes first; otherwise the digit runs starting
/// there by numeric value, then by length, then by code point. A prefix sorts first.
[[nodiscard]] bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace quarn::base
