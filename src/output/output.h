// Output formats: the formatters, their registry and the names published for them; each
// format renders in a file of its own (json_format, yaml_format, raw_format, table).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "operation/command_spec.h"
#include "output/result_output.h"

namespace quarn::output {

/// One way of rendering a response body. Implementations hold no state.
class Formatter {
 public:
  virtual ~Formatter() = default;
  /// Writes the rendering of `body` to `sink`; fails only when writing fails.
  [[nodiscard]] virtual base::Status Format(std::ostream& sink, std::string_view body,
                                            const operation::OutputHints& hints) const = 0;
  /// A writer of the results of a --jq program to `sink`, in the order they come.
  [[nodiscard]] virtual std::unique_ptr<ResultWriter> Results(std::ostream& sink) const = 0;
};

/// The formatter registered under `name`, compared exactly ("" and "table", "json", "yaml",
/// "yml", "raw"), or nullptr.
[[nodiscard]] const Formatter* LookupFormatter(std::string_view name);

/// Format names for publication: "table", "json", "yaml", "raw" (aliases and the empty name left out).
[[nodiscard]] std::vector<std::string> FormatterNames();

/// Writes `body` to `sink` in the format named `format`. An empty body writes nothing and
/// succeeds whatever the name; an unregistered name fails with "unknown output format: NAME
/// (supported: table|json|yaml|raw)" before anything is written, and a body too large to
/// format in the memory available with "response too large to format as NAME ...".
[[nodiscard]] base::Status FormatOutput(std::string_view body, std::string_view format, std::ostream& sink,
                                        const operation::OutputHints& hints);

/// A writer of the results of a --jq program to `sink` in the format named `format`: json,
/// one indented document each; yaml, one document each, separated by "---" lines; raw, one
/// line each, strings as they are and other values as compact JSON (these three write each
/// result as it comes); table, the rows of renderTableResults, written once the last result
/// is in (NewTableResultWriter). No results write nothing. An unregistered name fails as
/// FormatOutput does.
[[nodiscard]] base::Result<std::unique_ptr<ResultWriter>> NewResultWriter(std::string_view format,
                                                                         std::ostream& sink);

/// Writes `body`, which is not one JSON document ParseJson reads, unchanged. Fails with
/// "cannot format the response as FORMAT: it nests deeper than 10000 levels (use -o raw)"
/// when it is well-formed JSON nested too deep to format.
[[nodiscard]] base::Status renderUnparsed(std::string_view body, std::string_view format, std::ostream& sink);

/// Writes and flushes `bytes`; fails with "write output: REASON" when the sink does not
/// take them.
[[nodiscard]] base::Status writeOutput(std::ostream& sink, std::string_view bytes);

}  // namespace quarn::output
