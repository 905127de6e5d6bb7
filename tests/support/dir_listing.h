// What a directory holds, for tests that check nothing is left behind.
#pragma once

#include <string>
#include <vector>

namespace quarn::testing {

/// The names of the entries directly in `dir`, sorted so that comparisons do not depend on
/// the file system's order.
std::vector<std::string> FilesIn(const std::string& dir);

}  // namespace quarn::testing
