// Where an operation's answer holds its list of items, read from its success response schema.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "operation/command_spec.h"

namespace telvio::gen {

/// A list inside an answer: where the items are, their schema, and where a next-page token
/// would sit beside them.
struct ListShape {
  /// Dot path of the array of items; "" when the answer holds no list.
  std::string list_path;
  /// The items' schema; nullptr without a list.
  const quarn::operation::SchemaSpec* item = nullptr;
  /// Dot path of a string member beside the array that names the next page (nextCursor);
  /// "" when there is none.
  std::string next_token;
};

/// The list of the platform's envelope ({"status", "data"}): "data" when it is an array of
/// objects; else the one member of "data" that is an array of objects, unless "data" has an
/// "id" of its own (one record whose sub-list is not the answer). No list otherwise, also when
/// "data" holds several such arrays.
[[nodiscard]] ListShape FindList(const quarn::operation::SchemaSpec& response);

/// The list at an explicit dot path; an empty path is no list. Fails with "<path> is not an
/// array of objects in the response" when the schema holds none there.
[[nodiscard]] quarn::base::Result<ListShape> ListAt(const quarn::operation::SchemaSpec& response,
                                                    std::string_view path);

}  // namespace telvio::gen
