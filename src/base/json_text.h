// Parts of a JSON document read straight from its text, without building values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::base {

/// One member of an object: its key as ParseJson reads it, and the text of its value.
struct JsonMemberText {
  std::string key;
  std::string_view value;
};

/// The members of the object that `text` holds (white space may surround it), in the order
/// they appear, duplicates included; nullopt when it holds another kind of value. `text`
/// must be well-formed (IsJsonDocument), or the text of a value inside such a document.
[[nodiscard]] std::optional<std::vector<JsonMemberText>> JsonObjectMembers(std::string_view text);

/// The texts of the elements of the array that `text` holds, under the same conditions.
[[nodiscard]] std::optional<std::vector<std::string_view>> JsonArrayElements(std::string_view text);

}  // namespace quarn::base
