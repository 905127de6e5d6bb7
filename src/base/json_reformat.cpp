#include "base/json_reformat.h"

#include <functional>

#include "base/json.h"
#include "base/json/node_writer.h"
#include "base/json_tape.h"

namespace quarn::base {
namespace {

// Writes a recorded document: its members are in order already, so it streams.
void write(const JsonTape& tape, std::size_t inputSize, JsonLayout layout, const JsonWriter::Sink* sink,
           std::string& out) {
  JsonWriter w(layout, sink);
  // Two pieces with a sink, else the whole text.
  w.Reserve(sink != nullptr ? std::size_t{1} << 17 : inputSize + (w.Indented() ? tape.LayoutBytes() : 0));
  JsonNodeWriter<JsonTapeNode>(w).Write(tape.Root());
  w.EndDocument();
  out = w.Take();
}

// The document rendered into `out`, or handed to `sink` in pieces when there is one.
bool reformat(std::string_view text, JsonLayout layout, const std::function<void(std::string_view)>* sink,
              std::string& out) {
  JsonTape tape(text);
  switch (tape.Record()) {
    case JsonTape::Outcome::kMalformed: return false;
    case JsonTape::Outcome::kRecorded: write(tape, text.size(), layout, sink, out); return true;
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
