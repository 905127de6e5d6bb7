#include "output/result_output.h"

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/yaml_writer.h"
#include "output/output.h"
#include "output/piece_writer.h"

namespace quarn::output {

using nlohmann::json;

base::Status renderJSONResults(const std::vector<json>& results, std::ostream& sink) {
  PieceWriter out(sink);
  for (const json& r : results) out.Add(base::WriteJsonIndented(r));
  return out.Finish();
}

base::Status renderYAMLResults(const std::vector<json>& results, std::ostream& sink) {
  PieceWriter out(sink);
  for (std::size_t i = 0; i < results.size(); ++i) {
    auto yaml = base::WriteYaml(results[i]);
    if (!yaml) return base::Fail(yaml.error());
    if (i > 0) out.Add("---\n");
    out.Add(*yaml);
  }
  return out.Finish();
}

base::Status renderRawResults(const std::vector<json>& results, std::ostream& sink) {
  PieceWriter out(sink);
  for (const json& r : results) {
    out.Add(r.is_string() ? r.get_ref<const std::string&>() : base::WriteJsonCompact(r));
    out.Add("\n");
  }
  return out.Finish();
}

}  // namespace quarn::output
