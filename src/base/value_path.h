// Dot paths into JSON documents: parsing, reading and writing. Two spellings exist because two
// kinds of input use them: value paths (spec.replicas, items[0].name; --set, tables, paging)
// and the manifest's response fields (user.emails.0.address).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace quarn::base {

enum class PathSyntax {
  /// key[n] indexes the array stored under key; every piece names a member.
  kIndexed,
  /// A decimal piece indexes the array it meets; no brackets; the empty path and empty pieces
  /// match nothing.
  kDotted,
};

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
[[nodiscard]] std::vector<PathSegment> ParsePath(std::string_view path);

/// The value at `path` inside `doc`, or nullptr when a member is missing, a step meets
/// something that is not an object, or an index is out of range. A found null is returned
/// as a pointer to it. The empty path gives `doc` itself.
[[nodiscard]] const nlohmann::json* GetNestedPath(const nlohmann::json& doc, std::span<const PathSegment> path);

/// The value at `path`, spelled in `syntax`, inside `doc`; nullptr when nothing is there.
[[nodiscard]] const nlohmann::json* FindPath(const nlohmann::json& doc, std::string_view path, PathSyntax syntax);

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
base::Status SetNestedPath(nlohmann::json& obj, std::span<const PathSegment> path, nlohmann::json value,
                           std::string_view flag = "--set");

}  // namespace quarn::base
