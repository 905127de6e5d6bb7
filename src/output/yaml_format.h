// -o yaml: a response as one YAML document, and the results of --jq as documents between "---".
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "output/result_output.h"

namespace quarn::output {

/// One block-style YAML document with naturally ordered keys (WriteYaml); a body that is not
/// one JSON document is handed to renderUnparsed.
[[nodiscard]] base::Status renderYAML(std::string_view body, std::ostream& sink);

/// Each result as its own YAML document (WriteYaml), a "---" line between two documents.
[[nodiscard]] std::unique_ptr<ResultWriter> NewYAMLResultWriter(std::ostream& sink);

}  // namespace quarn::output
