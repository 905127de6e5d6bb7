// The streaming reformatter against the value tree: for any text, both give the same bytes
// (indented, compact and streamed in pieces) or both refuse it.
#include <string>

#include "base/json.h"
#include "base/json_reformat.h"
#include "fuzz_input.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  auto doc = base::ParseJson(text);
  auto indented = base::ReformatJsonIndented(text);
  auto compact = base::ReformatJsonCompact(text);
  std::string streamed;
  const bool streams = base::ReformatJsonIndented(text, [&](std::string_view piece) { streamed.append(piece); });

  fuzz::Check(doc.has_value() == indented.has_value(), "the reformatter refuses what the parser refuses", text);
  fuzz::Check(doc.has_value() == compact.has_value(), "the compact reformatter refuses what the parser refuses", text);
  fuzz::Check(doc.has_value() == streams, "the streaming reformatter refuses what the parser refuses", text);
  fuzz::Check(doc.has_value() == base::IsJsonDocument(text), "IsJsonDocument agrees with the parser", text);
  if (!doc) {
    fuzz::Check(streamed.empty(), "a refused document writes nothing", text);
    return 0;
  }
  const std::string want = base::WriteJsonIndented(*doc);
  fuzz::Check(*indented == want, "indented text is the tree's", *indented + "\nwant:\n" + want);
  fuzz::Check(streamed == want, "streamed text is the tree's", streamed + "\nwant:\n" + want);
  const std::string want_compact = base::WriteJsonCompact(*doc);
  fuzz::Check(*compact == want_compact, "compact text is the tree's", *compact + "\nwant:\n" + want_compact);
  return 0;
}
