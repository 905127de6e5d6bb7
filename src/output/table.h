// The table output format: rows and columns found in a JSON response, laid out with tab stops.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "operation/command_spec.h"

namespace quarn::output {

/// Writes `body` as an aligned table: a header of upper-cased field names and one line per
/// row. A body that is not JSON goes to renderUnparsed; one without object rows or without
/// scalar fields is written as indented JSON. Fails only when writing fails or the body
/// nests too deep to format. The rows are read from a record of the body's text, so a large
/// body costs about twice its size and the table's text, not a value tree.
[[nodiscard]] base::Status renderTable(std::string_view body, std::ostream& sink, const operation::OutputHints& hints);

/// The results of a --jq program as a table: each element of an array result is a row, any
/// other result is one. The columns are picked from the object rows (pickColumns: the
/// program chose the fields, so the operation's default columns do not apply); a row that
/// is not an object shows its own cell text in the first column. Without any object row,
/// each row's cell is written on a line of its own with no header; object rows without
/// scalar fields are written as NewJSONResultWriter writes them. Fails only when writing fails.
[[nodiscard]] base::Status renderTableResults(const std::vector<nlohmann::json>& results, std::ostream& sink);

/// Adds to `paths` the dot paths of the scalar (string, number, bool) members of `value`,
/// descending into objects while the path has fewer than `limit` segments. Nulls and arrays
/// are skipped; `prefix` is prepended to every path.
void collectPaths(const nlohmann::json& value, const std::string& prefix, int limit, std::set<std::string>& paths);

/// The cell text at the dot path `path` (member names only) of `row`; empty when missing.
[[nodiscard]] std::string lookupPath(const nlohmann::json& row, std::string_view path);

/// Cell text: strings as they are, integer literals in all their digits, other numbers
/// without a fraction as integer digits within int64, the rest in shortest %g form
/// (1.2345675e+06, 1e-05), objects as map[k:v ...], arrays as [a b], null as empty text
/// (as <nil> inside objects and arrays).
[[nodiscard]] std::string stringify(const nlohmann::json& value);

/// The last segment of `path` in upper case: metadata.creationTimestamp -> CREATIONTIMESTAMP.
[[nodiscard]] std::string columnHeader(std::string_view path);

}  // namespace quarn::output
