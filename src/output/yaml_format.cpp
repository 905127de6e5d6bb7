#include "output/yaml_format.h"

#include "base/json.h"
#include "base/json_tape.h"
#include "output/output.h"
#include "output/piece_results.h"
#include "output/yaml_writer.h"

namespace quarn::output {
base::Status renderYAML(std::string_view body, std::ostream& sink) {
  // Written in pieces as it is produced, from a record of the text: the value tree of a
  // large body would take many times its size.
  base::JsonTape tape(body);
  switch (tape.Record()) {
    case base::JsonTape::Outcome::kMalformed: return renderUnparsed(body, "yaml", sink);
    case base::JsonTape::Outcome::kRecorded: {
      base::Status written;
      WriteYaml(tape, [&](std::string_view piece) {
        if (written) written = writeOutput(sink, piece);
      });
      return written;
    }
    case base::JsonTape::Outcome::kUseParser: break;
  }
  auto value = base::ParseJson(body);
  if (!value) return renderUnparsed(body, "yaml", sink);
  auto yaml = WriteYaml(*value);
  if (!yaml) return base::Fail(yaml.error());
  return writeOutput(sink, *yaml);
}

std::unique_ptr<ResultWriter> NewYAMLResultWriter(std::ostream& sink) {
  return NewPieceResultWriter(sink, [first = true](const nlohmann::json& result, PieceWriter& out) mutable {
    auto yaml = WriteYaml(result);
    if (!yaml) return base::Status(base::Fail(yaml.error()));
    if (!first) out.Add("---\n");
    first = false;
    out.Add(*yaml);
    return base::Status{};
  });
}

}  // namespace quarn::output
