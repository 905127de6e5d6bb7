// Dot paths into JSON documents (spec.replicas, items[0].name): parsing, reading and writing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace quarn::runtime {

/// One piece of a dot path: a member name and, when index >= 0, an element of the array
/// stored under it.
struct PathSegment {
  std::string key;
  int64_t index = -1;

  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

/// Splits `path` at every "." (there is no escape). A piece of the form key[n], with n a
/// decimal integer of optional sign, is the key with index n; every other piece (a[x],
/// a[1][2], a[]) is a plain key spelled exactly so. A negative n means no index. The empty
/// text gives one segment with an empty key.
[[nodiscard]] std::vector<PathSegment> parsePath(std::string_view path);

/// The value at `path` inside `doc`, or nullptr when a member is missing, a step meets
/// something that is not an object, or an index is out of range. A found null is returned
/// as a pointer to it. The empty path gives `doc` itself.
[[nodiscard]] const nlohmann::json* getNestedPath(const nlohmann::json& doc, std::span<const PathSegment> path);

/// Writes `value` at `path` inside `obj` (an object; null is taken as an empty one), creating
/// the objects and arrays missing on the way and padding arrays with nulls. The last segment
/// replaces whatever was there. Fails with "conflicting --set: K is not an object",
/// "conflicting --set: K is not an array" or "conflicting --set: K[n] is not an object" when
/// the way passes through a value of another kind; `obj` may then be partly written.
/// Limits, with `flag` naming where the path came from: a path that nests deeper than
/// base::kMaxJsonDepth fails with "invalid FLAG: the key nests N levels deep (at most
/// 10000)" and writes nothing; an index more than 10000 past the end of its array fails with
/// "invalid FLAG: index N of K is more than 10000 past the end of the array".
/// An empty path writes nothing.
base::Status setNestedPath(nlohmann::json& obj, std::span<const PathSegment> path, nlohmann::json value,
                           std::string_view flag = "--set");

}  // namespace quarn::runtime
