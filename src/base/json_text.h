// Parts of a JSON document read straight from its text, without building values.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/value_path.h"

namespace quarn::base {

// Every function here takes text that is well-formed (IsJsonDocument), or the text of a
// value inside such a document; white space may surround it.

/// The texts of the elements of the array that `text` holds; nullopt when it holds another
/// kind of value.
[[nodiscard]] std::optional<std::vector<std::string_view>> JsonArrayElements(std::string_view text);

/// The text of the value at `path`, found as GetNestedPath finds it in the parsed document:
/// objects all the way (the last of equal keys, as the parser keeps), indexes in range;
/// nullopt when nothing is there.
[[nodiscard]] std::optional<std::string_view> JsonTextAt(std::string_view text, std::span<const PathSegment> path);

}  // namespace quarn::base
