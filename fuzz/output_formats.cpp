// A response body through every output format: the first line picks the list path and the
// default columns ("path|col,col"), the rest is the body. Formatting never fails but for a
// body nested too deep, -o json and -o yaml, written from a record of the text, agree with
// the value tree, and the table of a JSON body holds nothing that would drive a terminal.
#include <sstream>
#include <string>

#include "base/json.h"
#include "base/text.h"
#include "fuzz_input.h"
#include "output/output.h"
#include "output/yaml_writer.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [hint_line, body] = fuzz::FirstLine(fuzz::Text(data, size));
  operation::OutputHints hints;
  const size_t bar = hint_line.find('|');
  hints.list_path = std::string(hint_line.substr(0, bar));
  if (bar != std::string_view::npos) hints.default_columns = base::Split(hint_line.substr(bar + 1), ",");

  const bool too_deep = base::JsonNestsTooDeep(body);
  const auto doc = base::ParseJson(body);
  for (std::string_view format : output::FormatterNames()) {
    std::ostringstream out;
    auto status = output::FormatOutput(body, format, out, hints);
    if (!status) {
      fuzz::Check(too_deep && format != "raw", "only a body nested too deep fails to format",
                  std::string(format) + ": " + status.error().Message());
      continue;
    }
    // A body that is not JSON is shown as it came.
    if (format == "table" && doc) {
      fuzz::Check(!fuzz::DrivesTerminal(out.str()), "a table is safe on a terminal", out.str());
    }
    if (format != "json" && format != "yaml") continue;
    if (doc) {
      const std::string want = format == "json" ? base::WriteJsonIndented(*doc) : output::WriteYaml(*doc).value_or("");
      fuzz::Check(out.str() == want, "-o json and -o yaml write what the value tree holds", out.str());
    } else {
      fuzz::Check(out.str() == body, "-o json and -o yaml write a body that is not JSON unchanged", out.str());
    }
  }
  return 0;
}
