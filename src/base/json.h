// JSON values as nlohmann trees: parsing them, and writing them with the layout writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json/depth.h"
#include "base/json/number_text.h"
#include "base/json/writer.h"

namespace quarn::base {

/// Parses exactly one JSON document; white space may surround it. Integer literals keep
/// their exact digits whatever their size (see JsonInteger); other numbers become doubles.
/// Invalid UTF-8 inside the text, and a \u escape of a surrogate without its other half,
/// are read as U+FFFD. Fails with the parser's message ("parse error at line 1, column 3:
/// ...") on malformed input or trailing data, and with "parse error: exceeded max depth of
/// 10000" on deeper nesting.
[[nodiscard]] Result<nlohmann::json> ParseJson(std::string_view text);
/// As ParseJson, keeping object members in the order they appear.
[[nodiscard]] Result<nlohmann::ordered_json> ParseOrderedJson(std::string_view text);

/// Whether ParseJson would succeed, found without building the value: memory stays flat
/// however large the document.
[[nodiscard]] bool IsJsonDocument(std::string_view text);
/// Whether `text` is one well-formed JSON document that ParseJson refuses only because it
/// nests deeper than kMaxJsonDepth.
[[nodiscard]] bool JsonNestsTooDeep(std::string_view text);

/// The value of a JSON integer literal: an optional "-" and digits without leading zeros
/// ("-0" is zero). int64 where it fits, else uint64 where that fits; beyond, a binary value of subtype
/// kIntegerLiteralSubtype holding the literal, which the writers here write back unchanged.
[[nodiscard]] nlohmann::json JsonInteger(std::string_view literal);
/// The binary subtype that marks an integer literal beyond 64 bits.
inline constexpr std::uint8_t kIntegerLiteralSubtype = 'I';
/// The literal of an integer that JsonInteger keeps as text; nullopt for every other value.
[[nodiscard]] std::optional<std::string_view> IntegerLiteral(const nlohmann::json& value);
[[nodiscard]] std::optional<std::string_view> IntegerLiteral(const nlohmann::ordered_json& value);

/// Two-space indented JSON, one member or element per line, ": " after keys, "{}" and "[]"
/// for empty containers, ending with a line feed. Object keys come in the value's own
/// order: ascending bytes for nlohmann::json, insertion order for ordered_json. Non-finite
/// doubles are written as null; use EncodeJson where they must be rejected.
[[nodiscard]] std::string WriteJsonIndented(const nlohmann::json& value);
[[nodiscard]] std::string WriteJsonIndented(const nlohmann::ordered_json& value);
/// As WriteJsonIndented with no white space at all and no final line feed.
[[nodiscard]] std::string WriteJsonCompact(const nlohmann::json& value);
[[nodiscard]] std::string WriteJsonCompact(const nlohmann::ordered_json& value);

/// As the Write functions, but fails with "json: unsupported value: NaN" (or +Inf, -Inf)
/// when the value holds a non-finite double, and "json: unsupported value: binary" for
/// binary values other than integer literals.
[[nodiscard]] Result<std::string> EncodeJson(const nlohmann::json& value, JsonLayout layout);
[[nodiscard]] Result<std::string> EncodeJson(const nlohmann::ordered_json& value, JsonLayout layout);

/// Writes `value` at the writer's place, its members in insertion order; non-finite doubles
/// as null.
void WriteJsonValue(JsonWriter& w, const nlohmann::ordered_json& value);

/// `s` as a JSON string literal, quotes included, escaped as the writers do: \" \\ \n \r \t
/// \b \f, other control characters as \u00XX, "<" ">" "&" U+2028 U+2029 as \u escapes,
/// each invalid UTF-8 byte as \ufffd, everything else as it is.
[[nodiscard]] std::string QuoteJsonString(std::string_view s);

}  // namespace quarn::base
