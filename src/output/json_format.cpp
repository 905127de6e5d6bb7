#include "output/json_format.h"

#include "base/json.h"
#include "base/json_reformat.h"
#include "output/output.h"
#include "output/piece_results.h"

namespace quarn::output {
base::Status renderJSON(std::string_view body, std::ostream& sink) {
  // Written in pieces as it is produced; a body that is not JSON is shown as received.
  base::Status status;
  const bool json = base::ReformatJsonIndented(body, [&](std::string_view piece) {
    if (status) status = writeOutput(sink, piece);
  });
  return json ? status : renderUnparsed(body, "json", sink);
}

std::unique_ptr<ResultWriter> NewJSONResultWriter(std::ostream& sink) {
  return NewPieceResultWriter(sink, [](const nlohmann::json& result, PieceWriter& out) {
    out.Add(base::WriteJsonIndented(result));
    return base::Status{};
  });
}

}  // namespace quarn::output
