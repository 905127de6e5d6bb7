#include "base/json/text_copy.h"

#include <algorithm>

#include "base/json/string_literal.h"
#include "base/json/value_skip.h"
#include "base/json/writer.h"

namespace quarn::base {
namespace {

bool endsToken(char c) { return IsJsonSpace(c) || c == ',' || c == ':' || c == ']' || c == '}'; }

}  // namespace

void WriteJsonText(JsonWriter& w, std::string_view json) {
  if (!w.Indented() && std::none_of(json.begin(), json.end(), IsJsonSpace)) return w.Literal(json);  // already compact
  for (std::size_t i = 0; i < json.size();) {
    switch (json[i]) {
      case '{': w.BeginObject(); ++i; break;
      case '[': w.BeginArray(); ++i; break;
      case '}': w.EndObject(); ++i; break;
      case ']': w.EndArray(); ++i; break;
      case '"': {
        const std::size_t end = SkipJsonString(json, i + 1);
        if (end == std::string_view::npos) return w.Literal(json.substr(i));  // not JSON: the rest as it is
        const std::string_view content = json.substr(i + 1, end - i - 2);
        // A key is followed by its colon.
        const std::size_t next = SkipJsonSpace(json, end);
        if (next < json.size() && json[next] == ':') {
          w.PlainKey(content);
        } else {
          w.PlainString(content);
        }
        i = end;
        break;
      }
      default:
        if (endsToken(json[i])) {
          ++i;  // white space, commas and colons: the writer puts its own
          break;
        }
        const std::size_t start = i;
        while (i < json.size() && !endsToken(json[i])) ++i;
        w.Literal(json.substr(start, i - start));
    }
  }
}

}  // namespace quarn::base
