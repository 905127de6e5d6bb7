// The results of a --jq program as a table: every result is kept, within a bound, until the
// last one has come and the columns can be measured.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>

#include "output/result_output.h"

namespace quarn::output {

/// What the results kept for a table may take, as estimated from their values: 256 MiB.
inline constexpr std::size_t kMaxTableResultBytes = std::size_t{256} << 20;

/// Keeps each result and writes renderTableResults of them all on Finish. A result that
/// takes what is kept past kMaxTableResultBytes fails with "too many results for a table
/// (over 256 MiB held): -o json, -o yaml and -o raw write each result as it comes"; what
/// was kept is dropped then, and Finish writes nothing.
[[nodiscard]] std::unique_ptr<ResultWriter> NewTableResultWriter(std::ostream& sink);

}  // namespace quarn::output
