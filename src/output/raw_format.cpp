#include "output/raw_format.h"

#include <string>

#include "base/json.h"
#include "output/piece_results.h"

namespace quarn::output {
std::unique_ptr<ResultWriter> NewRawResultWriter(std::ostream& sink) {
  return NewPieceResultWriter(sink, [](const nlohmann::json& result, PieceWriter& out) {
    out.Add(result.is_string() ? result.get_ref<const std::string&>() : base::WriteJsonCompact(result));
    out.Add("\n");
    return base::Status{};
  });
}

}  // namespace quarn::output
