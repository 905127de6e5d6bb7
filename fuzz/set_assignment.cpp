// --set and --set-str: each line is one assignment ("~" first makes it a --set-str). Every
// assignment splits or fails with a message, every value infers to something the writer can
// write, and a built body is one JSON object that reads back as the same value.
#include <string>
#include <vector>

#include "base/json.h"
#include "fuzz_input.h"
#include "request/request_body.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> set, set_str;
  for (std::string& line : fuzz::Lines(fuzz::Text(data, size))) {
    const bool as_string = !line.empty() && line.front() == '~';
    if (as_string) line.erase(0, 1);
    auto split = request::parseSet(line, as_string ? "--set-str" : "--set");
    if (split) {
      fuzz::Check(line.starts_with(split->first + "="), "the key is the text before the first =", line);
      fuzz::Check(base::EncodeJson(request::inferValue(split->second), base::JsonLayout::kCompact).has_value(),
                  "an inferred value can be written", line);
    } else {
      fuzz::Check(!split.error().Message().empty(), "a refused assignment says why", line);
    }
    (as_string ? set_str : set).push_back(std::move(line));
  }
  auto body = request::buildBodyFromSet(set, set_str);
  if (!body) return 0;
  auto doc = base::ParseJson(*body);
  fuzz::Check(doc.has_value() && doc->is_object(), "a built body is a JSON object", *body);
  // Not byte for byte: an invalid UTF-8 byte is written as the escape \ufffd, which reads
  // back as the character itself.
  auto again = base::ParseJson(base::WriteJsonCompact(*doc));
  fuzz::Check(again.has_value() && *again == *doc, "a built body reads back as the same value", *body);
  return 0;
}
