#include "base/json_reformat.h"

#include <functional>

#include "base/json.h"
#include "base/json_string.h"
#include "base/json_tape.h"

namespace quarn::base {
namespace {

// A sink receives the output in pieces of about this size.
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

// Writes a recorded document as JSON: its members are in order already, so it streams.
class Writer {
 public:
  Writer(JsonLayout layout, const std::function<void(std::string_view)>* sink) : sink_(sink) {
    indented_ = layout == JsonLayout::kIndented;
  }

  // Writes the document to the sink in pieces, or when there is none into `out`.
  void Write(const JsonTape& tape, std::size_t inputSize, std::string& out) {
    out_.reserve(sink_ != nullptr ? 2 * kPieceSize : inputSize + (indented_ ? tape.LayoutBytes() : 0));
    write(tape.Root(), 0);
    if (indented_) out_ += '\n';
    if (sink_ != nullptr) {
      (*sink_)(out_);
      out_.clear();
    }
    out = std::move(out_);
  }

 private:
  void newline(int depth) {
    if (!indented_) return;
    out_ += '\n';
    out_.append(2 * static_cast<std::size_t>(depth), ' ');
  }

  void string(std::string_view text, bool plain) {
    if (!plain) {
      AppendJsonString(out_, text);
      return;
    }
    out_ += '"';
    out_ += text;
    out_ += '"';
  }

  void write(JsonTapeNode node, int depth) {
    const JsonKind kind = node.Kind();
    switch (kind) {
      case JsonKind::kString: string(node.Text(), node.TextIsPlain()); return;
      case JsonKind::kNumber: out_ += FormatNumberECMA(node.Number()); return;
      case JsonKind::kNull: out_ += "null"; return;
      case JsonKind::kBool: out_ += node.Bool() ? "true" : "false"; return;
      case JsonKind::kInteger: out_ += node.Text(); return;
      case JsonKind::kArray:
      case JsonKind::kObject: break;
      case JsonKind::kUnsupported: return;  // not on a tape
    }
    const bool object = kind == JsonKind::kObject;
    const std::size_t size = node.Size();
    if (size == 0) {
      out_ += object ? "{}" : "[]";
      return;
    }
    out_ += object ? '{' : '[';
    for (std::size_t i = 0; i < size; ++i) {
      const JsonTapeNode child = node.Entry(i);
      if (i > 0) out_ += ',';
      newline(depth + 1);
      if (object) {
        string(child.Key(), child.KeyIsPlain());
        out_ += indented_ ? ": " : ":";
      }
      write(child, depth + 1);
      if (sink_ != nullptr && out_.size() >= kPieceSize) {
        (*sink_)(out_);
        out_.clear();
      }
    }
    newline(depth);
    out_ += object ? '}' : ']';
  }

  bool indented_ = true;
  const std::function<void(std::string_view)>* sink_ = nullptr;
  std::string out_;
};

// The document rendered into `out`, or handed to `sink` in pieces when there is one.
bool reformat(std::string_view text, JsonLayout layout, const std::function<void(std::string_view)>* sink,
              std::string& out) {
  JsonTape tape(text);
  switch (tape.Record()) {
    case JsonTape::Outcome::kMalformed: return false;
    case JsonTape::Outcome::kRecorded: Writer(layout, sink).Write(tape, text.size(), out); return true;
    case JsonTape::Outcome::kUseParser: break;
  }
  auto value = ParseJson(text);
  if (!value) return false;
  out = layout == JsonLayout::kIndented ? WriteJsonIndented(*value) : WriteJsonCompact(*value);
  if (sink != nullptr) (*sink)(out);
  return true;
}

}  // namespace

std::optional<std::string> ReformatJsonIndented(std::string_view text) {
  std::string out;
  if (!reformat(text, JsonLayout::kIndented, nullptr, out)) return std::nullopt;
  return out;
}

bool ReformatJsonIndented(std::string_view text, const std::function<void(std::string_view)>& sink) {
  std::string rest;
  return reformat(text, JsonLayout::kIndented, &sink, rest);
}

std::optional<std::string> ReformatJsonCompact(std::string_view text) {
  std::string out;
  if (!reformat(text, JsonLayout::kCompact, nullptr, out)) return std::nullopt;
  return out;
}

}  // namespace quarn::base
