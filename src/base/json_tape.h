// A JSON document recorded from its text in one pass, compact, for the writers that lay it out
// again (JSON, YAML, tables) without building a value tree several times the text's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/kind.h"

namespace quarn::base {

class JsonTape;

/// One value of a recorded document, read as ParseJson would leave it. A view: it lives as
/// long as its tape.
class JsonTapeNode {
 public:
  [[nodiscard]] JsonKind Kind() const;
  /// kBool: its value.
  [[nodiscard]] bool Bool() const;
  /// kNumber (a literal with a fraction or an exponent): its value.
  [[nodiscard]] double Number() const;
  /// kString: the text, unescaped, invalid UTF-8 and unpaired surrogates read as U+FFFD.
  /// kInteger: the literal, all its digits ("-0" reads "0").
  [[nodiscard]] std::string_view Text() const;
  /// kArray, kObject: how many entries; an object has one member per key.
  [[nodiscard]] std::size_t Size() const;
  /// kArray, kObject: entry `i`; an object's members come in byte order of their keys.
  [[nodiscard]] JsonTapeNode Entry(std::size_t i) const;
  /// A member of an object: its key, unescaped.
  [[nodiscard]] std::string_view Key() const;
  /// Calls `f` with each entry, as Entry gives them.
  template <class F>
  void ForEach(F f) const {
    for (std::size_t i = 0, n = Size(); i < n; ++i) f(Entry(i));
  }
  /// The member of an object under `key`; nullopt when there is none or this is no object.
  [[nodiscard]] std::optional<JsonTapeNode> Member(std::string_view key) const;
  /// kString: whether Text() holds only characters the JSON writers leave unescaped, as it
  /// stood in the input. KeyIsPlain, the same of Key().
  [[nodiscard]] bool TextIsPlain() const;
  [[nodiscard]] bool KeyIsPlain() const;

 private:
  friend class JsonTape;
  struct Item;
  JsonTapeNode(const JsonTape* tape, const Item* item) : tape_(tape), item_(item) {}
  const JsonTape* tape_;
  const Item* item_;
};

/// The entry of a recorded value: a key and what the value is, in 16 bytes. Text is addressed
/// by offsets into the input followed by the arena.
struct JsonTapeNode::Item {
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };
  enum Kind : std::uint32_t { kText, kNumber, kArray, kObject };

  std::uint32_t nameBegin = 0;
  std::uint32_t nameSize : 30 = 0;
  std::uint32_t kind : 2 = kText;
  union {
    Span text;      // kText: a string, integer or literal
    double number;  // kNumber
    Span children;  // kArray, kObject: the range in JsonTape::items_
  } value{};
};

/// The record of one document. Members of an object are kept as ParseJson keeps them: in
/// byte order of their keys, the last of equal keys. Strings that need no unescaping or
/// repair, integers and literals stay slices of the text, which must outlive the tape.
class JsonTape {
 public:
  enum class Outcome {
    kRecorded,
    /// ParseJson would fail on the text.
    kMalformed,
    /// The text is one only ParseJson takes: larger than 512 MiB (offsets are 32-bit to keep
    /// the records small), or with a NUL byte after the document.
    kUseParser,
  };

  explicit JsonTape(std::string_view text) : in_(text) {}
  JsonTape(const JsonTape&) = delete;
  JsonTape& operator=(const JsonTape&) = delete;

  /// Reads the text once, validating it as ParseJson would.
  [[nodiscard]] Outcome Record();
  /// The document; only after Record gave kRecorded.
  [[nodiscard]] JsonTapeNode Root() const { return {this, &pending_.front()}; }
  /// The bytes of line feeds, indentation, commas and ": " the indented JSON layout adds.
  [[nodiscard]] std::size_t LayoutBytes() const { return layoutBytes_; }

 private:
  friend class JsonTapeNode;
  using Item = JsonTapeNode::Item;
  class Recorder;

  std::string_view view(std::uint32_t begin, std::uint32_t size) const {
    if (begin < in_.size()) return in_.substr(begin, size);
    return std::string_view(arena_).substr(begin - in_.size(), size);
  }

  std::string_view in_;
  std::vector<Item> pending_;  // values of the containers still open, innermost last; the root at the end
  std::vector<Item> items_;    // entries of closed containers, each container's contiguous
  std::string arena_;          // unescaped or repaired strings and keys
  std::size_t layoutBytes_ = 0;
};

inline JsonKind JsonTapeNode::Kind() const {
  switch (item_->kind) {
    case Item::kNumber: return JsonKind::kNumber;
    case Item::kArray: return JsonKind::kArray;
    case Item::kObject: return JsonKind::kObject;
    default: break;
  }
  const std::uint32_t begin = item_->value.text.begin;
  // Strings rewritten into the arena; in the input, the literal as written.
  if (begin >= tape_->in_.size()) return JsonKind::kString;
  switch (tape_->in_[begin]) {
    case '"': return JsonKind::kString;
    case 't':
    case 'f': return JsonKind::kBool;
    case 'n': return JsonKind::kNull;
    default: return JsonKind::kInteger;
  }
}

inline bool JsonTapeNode::Bool() const { return tape_->in_[item_->value.text.begin] == 't'; }

inline double JsonTapeNode::Number() const { return item_->value.number; }

inline std::string_view JsonTapeNode::Text() const {
  const Item::Span text = item_->value.text;
  const std::string_view view = tape_->view(text.begin, text.size);
  // A string in the input is recorded with its quotes.
  if (text.begin < tape_->in_.size() && view.starts_with('"')) return view.substr(1, view.size() - 2);
  return view;
}

inline std::size_t JsonTapeNode::Size() const { return item_->value.children.size; }

inline JsonTapeNode JsonTapeNode::Entry(std::size_t i) const {
  return {tape_, &tape_->items_[item_->value.children.begin + i]};
}

inline std::string_view JsonTapeNode::Key() const { return tape_->view(item_->nameBegin, item_->nameSize); }

inline std::optional<JsonTapeNode> JsonTapeNode::Member(std::string_view key) const {
  if (Kind() != JsonKind::kObject) return std::nullopt;
  std::size_t low = 0;
  std::size_t high = Size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (Entry(mid).Key() < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < Size() && Entry(low).Key() == key) return Entry(low);
  return std::nullopt;
}

inline bool JsonTapeNode::TextIsPlain() const { return item_->value.text.begin < tape_->in_.size(); }

inline bool JsonTapeNode::KeyIsPlain() const { return item_->nameBegin < tape_->in_.size(); }

}  // namespace quarn::base
