#include "base/json/value_skip.h"

#include <string>

#include "base/json/depth.h"
#include "base/json/string_literal.h"

namespace quarn::base {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t skipSpace(std::string_view t, std::size_t i) {
  while (i < t.size() && isSpace(t[i])) ++i;
  return i;
}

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
    default: break;
  }
  bool digit = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    const bool d = c >= '0' && c <= '9';
    if (!d && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') break;
    digit = digit || d;
  }
  return digit ? i : kNone;
}

// Past the key at i and the colon after it: where the member's value starts.
std::size_t skipKey(std::string_view t, std::size_t i) {
  if (i >= t.size() || t[i] != '"') return kNone;
  i = SkipJsonString(t, i + 1);
  if (i == kNone) return kNone;
  i = skipSpace(t, i);
  return i < t.size() && t[i] == ':' ? skipSpace(t, i + 1) : kNone;
}

}  // namespace

// Iterative, so that the stack does not limit the depth: `open` holds the opening bracket of
// each container entered, innermost last.
std::size_t SkipJsonValue(std::string_view t, std::size_t i, int depth) {
  std::string open;
  i = skipSpace(t, i);
  while (true) {
    // A value starts at i.
    if (i >= t.size()) return kNone;
    if (const char c = t[i]; c == '{' || c == '[') {
      i = skipSpace(t, i + 1);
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
      i = skipSpace(t, i);
      if (i >= t.size()) return kNone;
      if (t[i] == ',') {
        i = skipSpace(t, i + 1);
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
