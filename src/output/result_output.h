// The results of a --jq program, taken as the program produces them: JSON, YAML and raw text
// write one result at a time (json_format, yaml_format, raw_format), so an endless program
// writes until its reader goes away.
#pragma once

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

}  // namespace quarn::output
