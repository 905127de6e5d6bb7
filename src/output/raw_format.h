// -o raw: a response as the server sent it, and the results of --jq one line each.
#pragma once

#include <iosfwd>
#include <memory>

#include "output/result_output.h"

namespace quarn::output {

/// One line per result: a string as it is, any other value as compact JSON.
[[nodiscard]] std::unique_ptr<ResultWriter> NewRawResultWriter(std::ostream& sink);

}  // namespace quarn::output
