// Writing a JSON value seen through a node (a value tree's, a recorded document's) with the
// layout writer.
#pragma once

#include <cmath>
#include <string_view>

#include "base/json/kind.h"
#include "base/json/writer.h"

namespace quarn::base {

/// Writes values of one node type. Containers recurse one level per frame and scalars are
/// written in a frame of their own, so that the deepest document ParseJson reads fits the
/// stack, with a sanitizer's red zones too.
template <class Node>
class JsonNodeWriter {
 public:
  explicit JsonNodeWriter(JsonWriter& w) : w_(w) {}

  /// Writes `node`, handing full pieces to the writer's sink as it goes. A value JSON cannot
  /// hold (a non-finite double, a binary value other than an integer literal) is written as
  /// null; the first such is named by Unsupported ("NaN", "+Inf", "-Inf", "binary").
  void Write(const Node& node) {
    switch (const JsonKind kind = node.Kind()) {
      case JsonKind::kArray:
      case JsonKind::kObject: container(node, kind == JsonKind::kObject); return;
      case JsonKind::kString: string(node); return;
      default: scalar(node, kind); return;
    }
  }

  /// The first value written as null because JSON cannot hold it; empty when there was none.
  [[nodiscard]] std::string_view Unsupported() const { return unsupported_; }

 private:
  void container(const Node& node, bool object) {
    object ? w_.BeginObject() : w_.BeginArray();
    node.ForEach([&](const Node& child) {
      if (object) key(child);
      Write(child);
      w_.FlushIfFull();
    });
    object ? w_.EndObject() : w_.EndArray();
  }

  void key(const Node& member) {
    if constexpr (requires { member.KeyIsPlain(); }) {
      if (member.KeyIsPlain()) return w_.PlainKey(member.Key());
    }
    w_.Key(member.Key());
  }

  void string(const Node& node) {
    if constexpr (requires { node.TextIsPlain(); }) {
      if (node.TextIsPlain()) return w_.PlainString(node.Text());
    }
    w_.String(node.Text());
  }

  [[gnu::noinline]] void scalar(const Node& node, JsonKind kind) {
    switch (kind) {
      case JsonKind::kNull: w_.Null(); return;
      case JsonKind::kBool: w_.Bool(node.Bool()); return;
      case JsonKind::kInteger: w_.Literal(node.Text()); return;
      case JsonKind::kNumber: {
        const double x = node.Number();
        if (std::isfinite(x)) return w_.Number(x);
        return unsupported(std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "+Inf"));
      }
      case JsonKind::kUnsupported:
        if constexpr (requires { node.TypeName(); }) return unsupported(node.TypeName());
        return unsupported("value");
      case JsonKind::kString:
      case JsonKind::kArray:
      case JsonKind::kObject: return;  // Write takes these
    }
  }

  void unsupported(std::string_view what) {
    if (unsupported_.empty()) unsupported_ = what;
    w_.Null();
  }

  JsonWriter& w_;
  std::string_view unsupported_;
};

}  // namespace quarn::base
