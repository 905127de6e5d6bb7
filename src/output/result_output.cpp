#include "output/result_output.h"

#include <string>

#include "base/json.h"
#include "base/yaml_writer.h"
#include "output/piece_writer.h"

namespace quarn::output {
namespace {

using nlohmann::json;

class JSONResults final : public ResultWriter {
 public:
  explicit JSONResults(std::ostream& sink) : out_(sink) {}
  base::Status Add(json result) override {
    out_.Add(base::WriteJsonIndented(result));
    return out_.Written();
  }
  base::Status Finish() override { return out_.Finish(); }

 private:
  PieceWriter out_;
};

class YAMLResults final : public ResultWriter {
 public:
  explicit YAMLResults(std::ostream& sink) : out_(sink) {}
  base::Status Add(json result) override {
    auto yaml = base::WriteYaml(result);
    if (!yaml) return base::Fail(yaml.error());
    if (!first_) out_.Add("---\n");
    first_ = false;
    out_.Add(*yaml);
    return out_.Written();
  }
  base::Status Finish() override { return out_.Finish(); }

 private:
  PieceWriter out_;
  bool first_ = true;
};

class RawResults final : public ResultWriter {
 public:
  explicit RawResults(std::ostream& sink) : out_(sink) {}
  base::Status Add(json result) override {
    out_.Add(result.is_string() ? result.get_ref<const std::string&>() : base::WriteJsonCompact(result));
    out_.Add("\n");
    return out_.Written();
  }
  base::Status Finish() override { return out_.Finish(); }

 private:
  PieceWriter out_;
};

}  // namespace

std::unique_ptr<ResultWriter> NewJSONResultWriter(std::ostream& sink) { return std::make_unique<JSONResults>(sink); }
std::unique_ptr<ResultWriter> NewYAMLResultWriter(std::ostream& sink) { return std::make_unique<YAMLResults>(sink); }
std::unique_ptr<ResultWriter> NewRawResultWriter(std::ostream& sink) { return std::make_unique<RawResults>(sink); }

}  // namespace quarn::output
