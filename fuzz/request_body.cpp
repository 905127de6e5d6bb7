// Request bodies from a template and a file: the first line is the template, the second the
// merge path, the third holds assignments separated by tabs ("~" first for --set-str), and the
// rest is the body file. A body built is one JSON document.
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "fuzz_input.h"
#include "request/request_body.h"

using namespace quarn;

namespace {

void splitAssignments(std::string_view text, std::vector<std::string>& set, std::vector<std::string>& set_str) {
  while (!text.empty()) {
    const size_t tab = text.find('\t');
    std::string_view piece = text.substr(0, tab);
    if (piece.starts_with('~')) {
      set_str.emplace_back(piece.substr(1));
    } else {
      set.emplace_back(piece);
    }
    if (tab == std::string_view::npos) break;
    text.remove_prefix(tab + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [tmpl, after_template] = fuzz::FirstLine(fuzz::Text(data, size));
  auto [merge_path, after_path] = fuzz::FirstLine(after_template);
  auto [assignments, file_bytes] = fuzz::FirstLine(after_path);
  std::vector<std::string> set, set_str;
  splitAssignments(assignments, set, set_str);
  const std::map<std::string, operation::ParamValue> variables;
  for (bool file_given : {false, true}) {
    auto body = request::buildEnvelopeBody(tmpl, merge_path, variables, set, set_str, file_bytes, file_given);
    if (!body) continue;
    fuzz::Check(base::IsJsonDocument(*body), "a built body is one JSON document", *body);
  }
  return 0;
}
