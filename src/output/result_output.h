// The results of a --jq program written one after another: JSON, YAML and raw text.
#pragma once

#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "base/error.h"

namespace quarn::output {

/// Each result as its own two-space indented JSON document (WriteJsonIndented).
[[nodiscard]] base::Status renderJSONResults(const std::vector<nlohmann::json>& results, std::ostream& sink);
/// Each result as its own YAML document (WriteYaml), a "---" line between two documents.
[[nodiscard]] base::Status renderYAMLResults(const std::vector<nlohmann::json>& results, std::ostream& sink);
/// One line per result: a string as it is, any other value as compact JSON.
[[nodiscard]] base::Status renderRawResults(const std::vector<nlohmann::json>& results, std::ostream& sink);

}  // namespace quarn::output
