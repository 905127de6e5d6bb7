#include "base/value_path.h"

#include <charconv>
#include <optional>

#include "base/json.h"

namespace quarn::base {
namespace {

using nlohmann::json;

// A decimal integer with an optional sign, within int64; nullopt for anything else.
std::optional<int64_t> parseIndex(std::string_view text) {
  const std::string_view digits = text.starts_with('+') || text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t n = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), n).ec != std::errc()) return std::nullopt;
  return n;
}

PathSegment parseSegment(std::string_view piece) {
  const auto open = piece.find('[');
  if (open != std::string_view::npos && piece.size() > open + 1 && piece.back() == ']') {
    if (auto n = parseIndex(piece.substr(open + 1, piece.size() - open - 2))) {
      return {std::string(piece.substr(0, open)), *n < 0 ? -1 : *n};
    }
  }
  return {std::string(piece), -1};
}

// How far past the end of an array an index may reach: padding with nulls costs memory in
// proportion, and nobody means to write element 9223372036854775807.
constexpr uint64_t kMaxIndexGap = 10000;

base::Status conflict(const std::string& what) { return base::Fail("conflicting --set: " + what); }

// The nesting the path builds: an object per segment and an array per index.
size_t levels(std::span<const PathSegment> path) {
  size_t n = path.size();
  for (const PathSegment& seg : path) n += seg.index >= 0 ? 1 : 0;
  return n;
}

}  // namespace

std::vector<PathSegment> ParsePath(std::string_view path) {
  std::vector<PathSegment> segments;
  for (;;) {
    const auto dot = path.find('.');
    segments.push_back(parseSegment(path.substr(0, dot)));
    if (dot == std::string_view::npos) return segments;
    path.remove_prefix(dot + 1);
  }
}

const json* GetNestedPath(const json& doc, std::span<const PathSegment> path) {
  const json* cur = &doc;
  for (const PathSegment& seg : path) {
    if (!cur->is_object()) return nullptr;
    const auto it = cur->find(seg.key);
    if (it == cur->end()) return nullptr;
    cur = &*it;
    if (seg.index < 0) continue;
    if (!cur->is_array() || static_cast<uint64_t>(seg.index) >= cur->size()) return nullptr;
    cur = &(*cur)[static_cast<size_t>(seg.index)];
  }
  return cur;
}

const json* FindPath(const json& doc, std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::kIndexed) return GetNestedPath(doc, ParsePath(path));
  if (path.empty()) return nullptr;
  const json* cur = &doc;
  for (;;) {
    const auto dot = path.find('.');
    const std::string_view piece = path.substr(0, dot);
    if (piece.empty()) return nullptr;
    if (cur->is_object()) {
      const auto it = cur->find(piece);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      const auto n = parseIndex(piece);
      if (!n || *n < 0 || static_cast<uint64_t>(*n) >= cur->size()) return nullptr;
      cur = &(*cur)[static_cast<size_t>(*n)];
    } else {
      return nullptr;
    }
    if (dot == std::string_view::npos) return cur;
    path.remove_prefix(dot + 1);
  }
}

base::Status SetNestedPath(json& obj, std::span<const PathSegment> path, json value, std::string_view flag) {
  // The writers recurse once per level, so what they are handed must stay as shallow as
  // what the reader accepts.
  if (const size_t n = levels(path); n > static_cast<size_t>(base::kMaxJsonDepth)) {
    return base::Fail("invalid " + std::string(flag) + ": the key nests " + std::to_string(n) +
                      " levels deep (at most " + std::to_string(base::kMaxJsonDepth) + ")");
  }
  if (obj.is_null()) obj = json::object();
  json* cur = &obj;  // always an object here
  for (size_t i = 0; i < path.size(); ++i) {
    const PathSegment& seg = path[i];
    const bool last = i + 1 == path.size();
    const auto it = cur->find(seg.key);
    const bool vacant = it == cur->end() || it->is_null();
    if (seg.index >= 0) {
      if (!vacant && !it->is_array()) return conflict(seg.key + " is not an array");
      const uint64_t length = vacant ? 0 : it->size();
      if (static_cast<uint64_t>(seg.index) > length + kMaxIndexGap) {
        return base::Fail("invalid " + std::string(flag) + ": index " + std::to_string(seg.index) + " of " + seg.key +
                          " is more than " + std::to_string(kMaxIndexGap) + " past the end of the array");
      }
      json& array = (*cur)[seg.key];
      if (vacant) array = json::array();
      const auto n = static_cast<size_t>(seg.index);
      while (array.size() <= n) array.push_back(nullptr);
      json& element = array[n];
      if (last) {
        element = std::move(value);
        return {};
      }
      if (element.is_null()) element = json::object();
      if (!element.is_object()) return conflict(seg.key + "[" + std::to_string(n) + "] is not an object");
      cur = &element;
      continue;
    }
    if (last) {
      (*cur)[seg.key] = std::move(value);
      return {};
    }
    if (!vacant && !it->is_object()) return conflict(seg.key + " is not an object");
    json& next = (*cur)[seg.key];
    if (vacant) next = json::object();
    cur = &next;
  }
  return {};
}

}  // namespace quarn::base
