// Search words: text reduced to lower-case words of letters and digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn::catalog {

/// Lower-case words of Unicode letters and decimal digits joined by single blanks. Anything
/// else separates words, and so does a capital after a lower-case letter or digit:
/// "GetDashboardsV2" -> "get dashboards v2", "ServerURL" -> "server url", "ABCServer" -> "abcserver".
[[nodiscard]] std::string normalizeSearchText(std::string_view text);

/// The words of the normalised text; repeated words stay.
[[nodiscard]] std::vector<std::string> searchTokens(std::string_view text);

}  // namespace quarn::catalog
