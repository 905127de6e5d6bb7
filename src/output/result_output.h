// The results of a --jq program written as the program produces them: JSON, YAML and raw text
// one result at a time, so an endless program writes until its reader goes away.
#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace quarn::output {

/// Takes the results of a --jq program one at a time.
class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  /// Writes `result` (gathered into pieces of about 64 KiB), or keeps it where the format
  /// needs every result first. Fails when writing fails, or when what is kept outgrows the
  /// format's bound; the run should stop then.
  [[nodiscard]] virtual base::Status Add(nlohmann::json result) = 0;
  /// Writes what is left; the first failure, if any.
  [[nodiscard]] virtual base::Status Finish() = 0;
};

/// Each result as its own two-space indented JSON document (WriteJsonIndented).
[[nodiscard]] std::unique_ptr<ResultWriter> NewJSONResultWriter(std::ostream& sink);
/// Each result as its own YAML document (WriteYaml), a "---" line between two documents.
[[nodiscard]] std::unique_ptr<ResultWriter> NewYAMLResultWriter(std::ostream& sink);
/// One line per result: a string as it is, any other value as compact JSON.
[[nodiscard]] std::unique_ptr<ResultWriter> NewRawResultWriter(std::ostream& sink);

}  // namespace quarn::output
