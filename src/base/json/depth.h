// How deep JSON documents may nest: the writers recurse, one level per frame.
#pragma once

namespace quarn::base {

/// The deepest nesting of arrays and objects ParseJson reads; the recursive writers rely on it.
inline constexpr int kMaxJsonDepth = 10000;

}  // namespace quarn::base
