#include "output/yaml_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/json.h"
#include "base/json_node.h"
#include "base/json_tape.h"
#include "base/piece_buffer.h"
#include "base/utf8.h"
#include "base/yaml_scalar.h"
#include "output/natural_order.h"

namespace quarn::output {
namespace {

constexpr std::uint64_t kExactDoubleLimit = std::uint64_t{1} << 53;
// Implicit keys may be at most 1024 characters long; longer ones need the "? " form.
constexpr std::size_t kMaxImplicitKey = 1000;

// Integers up to 2^53 in magnitude as FormatNumberG writes their double; beyond, all their digits.
std::string integerScalar(std::string_view literal) {
  const bool negative = literal.starts_with('-');
  const std::string_view digits = literal.substr(negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec == std::errc{} && end == digits.data() + digits.size() && magnitude <= kExactDoubleLimit) {
    const auto x = static_cast<double>(magnitude);
    return base::FormatNumberG(negative ? -x : x);
  }
  return std::string(literal);
}

std::string stringScalar(std::string_view raw) {
  return base::IsValidUtf8(raw) ? base::YamlString(raw) : base::YamlString(base::ToValidUtf8(raw));
}

// Writes a document given as a value tree (JsonValueNode) or a recorded one (JsonTapeNode).
// Containers recurse one level per frame; what needs temporaries is written in frames of its
// own, so that the deepest document ParseJson reads fits the stack, with a sanitizer's red
// zones too.
template <class Node>
class Emitter {
 public:
  explicit Emitter(const base::PieceBuffer::Sink* sink) : pieces_(sink) {}

  // The document; with a sink, handed over in pieces and nothing returned.
  base::Result<std::string> Run(const Node& root) {
    if (isBlockCollection(root)) {
      writeCollection(root, 0, false);
    } else {
      writeScalarLine(root);
    }
    if (error_) return base::Fail(*error_);
    pieces_.Flush();
    return pieces_.Take();
  }

 private:
  static bool isBlockCollection(const Node& v) {
    const base::JsonKind kind = v.Kind();
    return (kind == base::JsonKind::kObject || kind == base::JsonKind::kArray) && v.Size() > 0;
  }

  [[gnu::noinline]] void writeScalarLine(const Node& v) {
    out() += scalar(v);
    out() += '\n';
  }

  std::string scalar(const Node& v) {
    switch (v.Kind()) {
      case base::JsonKind::kNull: return "null";
      case base::JsonKind::kBool: return v.Bool() ? "true" : "false";
      case base::JsonKind::kInteger: return integerScalar(v.Text());
      case base::JsonKind::kNumber: {
        const double x = v.Number();
        if (std::isnan(x)) return ".nan";
        if (std::isinf(x)) return x < 0 ? "-.inf" : ".inf";
        return base::FormatNumberG(x);
      }
      case base::JsonKind::kString: return stringScalar(v.Text());
      case base::JsonKind::kObject: return "{}";
      case base::JsonKind::kArray: return "[]";
      case base::JsonKind::kUnsupported: break;
    }
    if constexpr (requires { v.TypeName(); }) {
      if (!error_) error_ = "yaml: unsupported value: " + std::string(v.TypeName());
    }
    return "null";
  }

  void indent(int column) { out().append(static_cast<std::size_t>(column), ' '); }

  // Writes a non-empty collection whose entries start at `column`; with `inlineFirst` the
  // first entry continues the current line (after a "- ").
  void writeCollection(const Node& v, int column, bool inlineFirst) {
    if (v.Kind() == base::JsonKind::kObject) {
      writeMapping(v, column, inlineFirst);
    } else {
      writeSequence(v, column, inlineFirst);
    }
  }

  void writeMapping(const Node& obj, int column, bool inlineFirst) {
    // Members come in byte order of their keys; stable, because the natural comparison is
    // not guaranteed to be a strict weak order for every input.
    std::vector<Node> members;
    members.reserve(obj.Size());
    obj.ForEach([&](const Node& member) { members.push_back(member); });
    std::stable_sort(members.begin(), members.end(),
                     [](const Node& a, const Node& b) { return NaturalLess(a.Key(), b.Key()); });
    bool first = true;
    for (const Node& member : members) {
      writeKey(member.Key(), column, first && inlineFirst);
      first = false;
      writeValue(member, column);
      pieces_.FlushIfFull();
    }
  }

  void writeSequence(const Node& arr, int column, bool inlineFirst) {
    bool first = true;
    arr.ForEach([&](const Node& item) {
      if (!(first && inlineFirst)) indent(column);
      first = false;
      out() += "- ";
      if (isBlockCollection(item)) {
        writeCollection(item, column + 2, true);
      } else {
        writeScalarLine(item);
      }
      pieces_.FlushIfFull();
    });
  }

  // The key of a mapping entry at `column`, up to its ':'; `inlineEntry` when the line has
  // been started already.
  [[gnu::noinline]] void writeKey(std::string_view key, int column, bool inlineEntry) {
    if (!inlineEntry) indent(column);
    const std::string text = stringScalar(key);
    if (text.size() > kMaxImplicitKey) {
      out() += "? ";
      out() += text;
      out() += '\n';
      indent(column);
    } else {
      out() += text;
    }
    out() += ':';
  }

  // The value of a mapping entry whose key sits at `column`, written after its ':'.
  void writeValue(const Node& v, int column) {
    if (isBlockCollection(v)) {
      out() += '\n';
      writeCollection(v, column + 2, false);
    } else {
      out() += ' ';
      writeScalarLine(v);
    }
  }

  std::string& out() { return pieces_.Text(); }

  base::PieceBuffer pieces_;
  std::optional<std::string> error_;
};

}  // namespace

base::Result<std::string> WriteYaml(const nlohmann::json& value) {
  return Emitter<base::JsonValueNode>(nullptr).Run(base::JsonValueNode(value));
}

void WriteYaml(const base::JsonTape& tape, const std::function<void(std::string_view)>& sink) {
  (void)Emitter<base::JsonTapeNode>(&sink).Run(tape.Root());
}

}  // namespace quarn::output
