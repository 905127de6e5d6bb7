#include "output/result_output.h"

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/yaml_writer.h"
#include "output/output.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// Hands the text to the sink in pieces of about 64 KiB, so that a million one-line results
// cost a few dozen writes, not a million.
class PieceWriter {
 public:
  explicit PieceWriter(std::ostream& sink) : sink_(sink) {}

  void Add(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kPieceSize) flush();
  }

  base::Status Finish() {
    flush();
    return status_;
  }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 16;

  void flush() {
    if (status_ && !buffer_.empty()) status_ = writeOutput(sink_, buffer_);
    buffer_.clear();
  }

  std::ostream& sink_;
  std::string buffer_;
  base::Status status_;
};

}  // namespace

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
