#include "base/json/value_skip.h"

#include <string>

#include "base/json/depth.h"
#include "base/json/string_literal.h"

namespace quarn::base {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipWord(std::string_view t, std::size_t i, std::string_view word) {
  return t.substr(i).starts_with(word) ? i + word.size() : kNone;
}

// Past a string, literal or number at i.
std::size_t skipScalar(std::string_view t, std::size_t i) {
  switch (t[i]) {
    case '"': return SkipJsonString(t, i + 1);
    case 't': return skipWord(t, i, "true");
    case 'f': return skipWord(t, i, "false");
    case 'n': return skipWord(t, i, "null");
    default: return SkipJsonNumber(t, i);
  }
}

// Past the key at i and the colon after it: where the member's value starts.
std::size_t skipKey(std::string_view t, std::size_t i) {
  if (i >= t.size() || t[i] != '"') return kNone;
  i = SkipJsonString(t, i + 1);
  if (i == kNone) return kNone;
  i = SkipJsonSpace(t, i);
  return i < t.size() && t[i] == ':' ? SkipJsonSpace(t, i + 1) : kNone;
}

}  // namespace

std::size_t JsonNumberRunEnd(std::string_view t, std::size_t i) {
  while (i < t.size() && (isDigit(t[i]) || t[i] == '-' || t[i] == '+' || t[i] == '.' || t[i] == 'e' || t[i] == 'E')) {
    ++i;
  }
  return i;
}

std::size_t SkipJsonNumber(std::string_view t, std::size_t i) {
  const std::size_t end = JsonNumberRunEnd(t, i);
  for (; i < end; ++i) {
    if (isDigit(t[i])) return end;
  }
  return kNone;
}

// Iterative, so that the stack does not limit the depth: `open` holds the opening bracket of
// each container entered, innermost last.
std::size_t SkipJsonValue(std::string_view t, std::size_t i, int depth) {
  std::string open;
  i = SkipJsonSpace(t, i);
  while (true) {
    // A value starts at i.
    if (i >= t.size()) return kNone;
    if (const char c = t[i]; c == '{' || c == '[') {
      i = SkipJsonSpace(t, i + 1);
      if (i < t.size() && t[i] == (c == '{' ? '}' : ']')) {
        ++i;
      } else {
        if (depth + static_cast<int>(open.size()) >= kMaxJsonDepth) return kNone;
        open += c;
        if (c == '{' && (i = skipKey(t, i)) == kNone) return kNone;
        continue;
      }
    } else if ((i = skipScalar(t, i)) == kNone) {
      return kNone;
    }
    // A value ends at i: close what it ends, up to the next entry.
    while (true) {
      if (open.empty()) return i;
      i = SkipJsonSpace(t, i);
      if (i >= t.size()) return kNone;
      if (t[i] == ',') {
        i = SkipJsonSpace(t, i + 1);
        if (open.back() == '{' && (i = skipKey(t, i)) == kNone) return kNone;
        break;
      }
      if (t[i] != (open.back() == '{' ? '}' : ']')) return kNone;
      ++i;
      open.pop_back();
    }
  }
}

}  // namespace quarn::base
