// jq definitions compiled ahead of every --jq program, in place of library builtins that hang,
// crash or lose an error on some inputs.
#pragma once

#include <string_view>

namespace quarn::output {

/// The definitions as one line of jq text ending in a blank, with no comment and no line
/// break, so that a program placed after it keeps its own line numbers. Each replaced
/// builtin gives the library's results wherever the library's own is sound:
/// - error(null), which the library takes for "no more results", is an error;
/// - input, with no further inputs, says so rather than "break";
/// - global regular-expression matches (match, capture, scan, split/2, splits, sub, gsub)
///   step past an empty match by one character, not by one byte from where the search
///   began (which repeats the match, never ends in sub and gsub, and reads into the middle
///   of a multi-byte character), and find an empty match at the end of the text;
/// - indices, index and rindex of an empty string are none rather than endless;
/// - gmtime, localtime, strftime, strflocaltime and todate refuse a number of seconds
///   beyond 1e16 either way, or NaN, which the library cannot convert (strftime aborted).
[[nodiscard]] std::string_view JqPrelude();

}  // namespace quarn::output
