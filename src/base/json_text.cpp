#include "base/json_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/utf8.h"

namespace quarn::base {
namespace {

// One member of an object: its key as ParseJson reads it, and the text of its value.
struct JsonMemberText {
  std::string key;
  std::string_view value;
};

// The text is known to be well-formed, so skipping needs to find only where each value
// ends; the bounds are still checked at every step.

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t skipSpace(std::string_view t, std::size_t i) {
  while (i < t.size() && isSpace(t[i])) ++i;
  return i;
}

// Past the string literal whose opening quote is at i.
std::size_t skipString(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

// Past the value that starts at i.
std::size_t skipValue(std::string_view t, std::size_t i) {
  if (i >= t.size()) return i;
  if (t[i] == '"') return skipString(t, i);
  if (t[i] == '[' || t[i] == '{') {
    int depth = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '"') {
        i = skipString(t, i);
        continue;
      }
      if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        return i + 1;
      }
      ++i;
    }
    return i;
  }
  while (i < t.size() && !isSpace(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}' && t[i] != '\0') ++i;
  return i;
}

// Calls entry(i) for each entry of the container that `t` holds, opening with `open`;
// entry returns the offset just past the entry. False when `t` holds something else.
template <class Entry>
bool forEachEntry(std::string_view t, char open, Entry entry) {
  std::size_t i = skipSpace(t, 0);
  if (i >= t.size() || t[i] != open) return false;
  const char close = open == '{' ? '}' : ']';
  i = skipSpace(t, i + 1);
  if (i < t.size() && t[i] == close) return true;
  while (i < t.size()) {
    i = skipSpace(t, entry(i));
    if (i >= t.size() || t[i] != ',') break;
    i = skipSpace(t, i + 1);
  }
  return true;
}

// A key as ParseJson reads it: escapes and invalid bytes need the parser's rules.
std::string decodeKey(std::string_view literal) {
  if (literal.size() < 2) return "";
  const std::string_view content = literal.substr(1, literal.size() - 2);
  if (content.find('\\') == std::string_view::npos && IsValidUtf8(content)) return std::string(content);
  auto value = ParseJson(literal);
  return value && value->is_string() ? value->get<std::string>() : std::string(content);
}

// Calls `member` for each member of the object that `text` holds; false when it holds none.
bool forEachMember(std::string_view text, const std::function<void(JsonMemberText)>& member) {
  return forEachEntry(text, '{', [&](std::size_t i) {
    const std::size_t keyEnd = skipString(text, i);
    std::string key = decodeKey(text.substr(i, keyEnd - i));
    const std::size_t colon = skipSpace(text, keyEnd);
    const std::size_t begin = skipSpace(text, std::min(colon + 1, text.size()));
    const std::size_t end = skipValue(text, begin);
    member({std::move(key), text.substr(begin, end - begin)});
    return end;
  });
}

// Calls `element` with each element text of the array that `text` holds; false when it holds none.
bool forEachElement(std::string_view text, const std::function<void(std::string_view)>& element) {
  return forEachEntry(text, '[', [&](std::size_t i) {
    const std::size_t end = skipValue(text, i);
    element(text.substr(i, end - i));
    return end;
  });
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
    std::optional<std::string_view> found;
    const bool object = forEachMember(cur, [&](JsonMemberText m) {
      if (m.key == seg.key) found = m.value;
    });
    if (!object || !found) return std::nullopt;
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
