// Copying the text of a JSON value through the layout writer, members in the order they stand.
#pragma once

#include <string_view>

namespace quarn::base {

class JsonWriter;

/// Writes `json`, the text of a valid JSON value whose strings are escaped as JsonWriter
/// escapes them, at the writer's place and in its layout: white space outside strings is
/// dropped, strings and numbers are copied as they are.
void WriteJsonText(JsonWriter& w, std::string_view json);

}  // namespace quarn::base
