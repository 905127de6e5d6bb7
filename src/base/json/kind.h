// The kinds of JSON value, as the writers see them through a node (a value tree's, a recorded
// document's).
#pragma once

namespace quarn::base {

enum class JsonKind {
  kNull,
  kBool,
  /// An integer literal, whatever its size.
  kInteger,
  /// A number with a fraction or an exponent, held as a double.
  kNumber,
  kString,
  kArray,
  kObject,
  /// In value trees only: a binary value other than an integer literal, or a discarded one.
  kUnsupported,
};

}  // namespace quarn::base
