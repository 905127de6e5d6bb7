// YAML rendering of JSON values for -o yaml: block style, natural key order, strings quoted
// where a reader would retype them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json_tape.h"

namespace quarn::output {

/// `value` as one YAML document: block style with two-space indentation (sequences inside
/// mappings indented too), "{}" and "[]" for empty containers, mapping keys in NaturalLess
/// order, non-ASCII text as it is, no document start marker, a final line feed.
/// Strings are written by base::YamlString (invalid UTF-8 bytes become U+FFFD).
/// Doubles, and integers up to 2^53 in magnitude, are written by FormatNumberG (1e+06);
/// larger integers keep their exact digits, however many; non-finite doubles are .inf, -.inf,
/// .nan. Fails only for discarded values and binary ones other than integer literals
/// (JsonInteger), with "yaml: unsupported value: binary".
[[nodiscard]] base::Result<std::string> WriteYaml(const nlohmann::json& value);

/// As WriteYaml(*ParseJson(text)) for the document recorded on `tape`, handed to `sink` in
/// pieces of about 64 KiB as it is produced: the value tree is never built.
void WriteYaml(const base::JsonTape& tape, const std::function<void(std::string_view)>& sink);

}  // namespace quarn::output
