// Output formats: the registry of formatters and the names published for them.
#pragma once

#include <string>
#include <vector>

namespace quarn::runtime {

/// Format names for publication: "table", "json", "yaml", "raw" (aliases and the empty name left out).
std::vector<std::string> FormatterNames();

}  // namespace quarn::runtime
