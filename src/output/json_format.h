// -o json: a response re-indented with sorted keys, and the results of --jq one document each.
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "output/result_output.h"

namespace quarn::output {

/// Two-space indented JSON with sorted keys and a final line feed; a body that is not one
/// JSON document is handed to renderUnparsed.
[[nodiscard]] base::Status renderJSON(std::string_view body, std::ostream& sink);

/// Each result as its own two-space indented JSON document (WriteJsonIndented).
[[nodiscard]] std::unique_ptr<ResultWriter> NewJSONResultWriter(std::ostream& sink);

}  // namespace quarn::output
