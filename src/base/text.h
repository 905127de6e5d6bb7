// Text helpers: quoting, list and duration forms used in messages, header keys, small string operations.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::base {

/// `s` in double quotes with backslash escapes (\a \b \f \n \r \t \v \\ \"); other control
/// bytes and invalid UTF-8 bytes as \xNN, other non-printable characters as \uXXXX or
/// \UXXXXXXXX; printable non-ASCII characters are kept as they are.
[[nodiscard]] std::string Quote(std::string_view s);

/// `s` safe to show on a terminal: control characters (C0, DEL, C1) and invalid UTF-8
/// bytes escaped as Quote escapes them, so text from a server cannot move the cursor or
/// rewrite the screen; everything else, backslashes included, as it is. Line feeds, tabs and
/// CR LF pairs stay when `keep_line_breaks` is set (multi-line messages, bodies).
[[nodiscard]] std::string EscapeControls(std::string_view s, bool keep_line_breaks = false);

/// As EscapeControls, keeping only tabs and line feeds: for text laid out in columns (the
/// table splits cells there) or printed bare, where a carriage return, even before a line
/// feed, would send the cursor back over what is already on the line.
/// Text with nothing to escape is handed back as it came.
[[nodiscard]] std::string EscapeControlsExceptTabsAndLineFeeds(std::string s);

/// The value of a hexadecimal digit (either case), -1 for any other character.
[[nodiscard]] int HexDigitValue(char c);

/// Whether `s` starts with `prefix`, ignoring ASCII case.
[[nodiscard]] bool HasPrefixFold(std::string_view s, std::string_view prefix);

/// The items separated by single blanks inside square brackets: "[a b c]", "[]" when empty.
[[nodiscard]] std::string FormatList(std::span<const std::string> items);

/// Compact duration text, largest unit first: "0s", "150ms", "1.5µs", "2.5s", "1m30s",
/// "1h0m0s"; fractions without trailing zeros; negative values start with "-".
[[nodiscard]] std::string FormatDuration(std::chrono::nanoseconds d);

/// The canonical form of an HTTP header name: the first letter and every letter after "-"
/// upper case, the others lower case ("content-type" -> "Content-Type"). A name holding a
/// space or any other byte that is not a token character is returned unchanged.
[[nodiscard]] std::string CanonicalHeaderKey(std::string_view key);

/// `s` without leading and trailing white space (ASCII and Unicode White_Space).
[[nodiscard]] std::string_view TrimSpace(std::string_view s);

/// A library's sentence-case message in the lower-case style of ours: the first letter
/// lowered when the second is lower case ("No such file" -> "no such file"), so that
/// acronyms ("EOF", "SSL certificate problem") stay.
[[nodiscard]] std::string LowerSentenceStart(std::string s);

/// ASCII case mapping; other bytes are left alone.
[[nodiscard]] std::string ToLower(std::string_view s);
[[nodiscard]] std::string ToUpper(std::string_view s);

/// The pieces of `s` between occurrences of `sep`. An empty `s` gives one empty piece; an
/// empty `sep` splits after each UTF-8 character.
[[nodiscard]] std::vector<std::string> Split(std::string_view s, std::string_view sep);

/// The parts with `sep` between them.
[[nodiscard]] std::string Join(std::span<const std::string> parts, std::string_view sep);

/// `s` with every non-overlapping `from` replaced by `to`, left to right. An empty `from`
/// matches at the start and after each UTF-8 character.
[[nodiscard]] std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace quarn::base
