#include "base/json_text.h"

#include <cstdint>

#include "base/json/reader.h"
#include "base/json/value_skip.h"

namespace quarn::base {
namespace {

// Whether the value `text` holds opens with `open`: the reader takes null for an empty
// container, which these functions do not.
bool opensWith(std::string_view text, char open) {
  const std::size_t i = SkipJsonSpace(text, 0);
  return i < text.size() && text[i] == open;
}

// Calls `element` with each element text of the array that `text` holds; false when it holds none.
template <class F>
bool forEachElement(std::string_view text, F element) {
  if (!opensWith(text, '[')) return false;
  JsonReader r(text);
  (void)r.Array([&] {
    std::string_view e;
    if (!r.Raw(e)) return false;
    element(e);
    return true;
  });
  return true;
}

// The text of the last member under `key` of the object that `text` holds; nullopt when it
// holds no object or the object no such member.
std::optional<std::string_view> memberText(std::string_view text, std::string_view key) {
  if (!opensWith(text, '{')) return std::nullopt;
  std::optional<std::string_view> found;
  JsonReader r(text);
  (void)r.Object([&](std::string_view name) {
    const bool match = name == key;
    std::string_view value;
    if (!r.Raw(value)) return false;
    if (match) found = value;
    return true;
  });
  return found;
}

}  // namespace

std::optional<std::vector<std::string_view>> JsonArrayElements(std::string_view text) {
  std::vector<std::string_view> elements;
  if (!forEachElement(text, [&](std::string_view e) { elements.push_back(e); })) return std::nullopt;
  return elements;
}

std::optional<std::string_view> JsonTextAt(std::string_view text, std::span<const PathSegment> path) {
  std::string_view cur = text;
  for (const PathSegment& seg : path) {
    std::optional<std::string_view> found = memberText(cur, seg.key);
    if (!found) return std::nullopt;
    cur = *found;
    if (seg.index < 0) continue;
    found.reset();
    int64_t position = 0;
    const bool array = forEachElement(cur, [&](std::string_view e) {
      if (position++ == seg.index) found = e;
    });
    if (!array || !found) return std::nullopt;
    cur = *found;
  }
  return cur;
}

}  // namespace quarn::base
