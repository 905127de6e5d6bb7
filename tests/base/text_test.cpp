#include "base/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quarn::base {
namespace {

using namespace std::chrono_literals;

TEST(QuoteTest, EscapesLikeAPrintfQuote) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"bad \xFF byte", R"("bad \xff byte")"},
      {"\xE2\x82", R"("\xe2\x82")"},
      {"caf\xC3\xA9 \xE6\x97\xA5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},                  // a real U+FFFD is printable
      {"soft\xC2\xADhyphen", R"("soft\u00adhyphen")"},
      {"\xC2\x85", R"("\u0085")"},
      {"\xE2\x80\xA8", R"("\u2028")"},
      {"\xC2\xA0", R"("\u00a0")"},
      {"\xF3\xA0\x80\x81", R"("\U000e0001")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Quote(in), want) << testing::PrintToString(in);
}

TEST(EscapeControlsTest, OnlyWhatCanDriveATerminalIsEscaped) {
  struct Case {
    std::string in;
    bool keep_line_breaks;
    std::string want;
  };
  const Case cases[] = {
      {"plain text, ünïcode \\ and \"quotes\"", false, "plain text, ünïcode \\ and \"quotes\""},
      {"\x1b[2J\x1b]0;title\x07", false, "\\x1b[2J\\x1b]0;title\\a"},
      {"a\rb\nc\td", false, "a\\rb\\nc\\td"},
      {"a\rb\nc\td", true, "a\\rb\nc\td"},
      {"crlf\r\nend\r", true, "crlf\r\nend\\r"},
      {"csi \u009b31m and del \x7f", false, "csi \\u009b31m and del \\x7f"},
      {"bad \xff\xfe byte", false, "bad \\xff\\xfe byte"},
      {std::string("nul \0 byte", 10), false, "nul \\x00 byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.in, c.keep_line_breaks), c.want) << c.in;
}

// Cells of a table: a carriage return is escaped even before a line feed, which would
// otherwise bring the cursor back over the cells already written on the line.
TEST(EscapeControlsTest, ExceptTabsAndLineFeeds) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\tb\nc", "a\tb\nc"},
      {"crlf\r\nend\r", "crlf\\r\nend\\r"},
      {"\x1b]52;c;aGk=\x07 \u009b2J \x7f \v\f", "\\x1b]52;c;aGk=\\a \\u009b2J \\x7f \\v\\f"},
      {"ünïcode \\ stays", "ünïcode \\ stays"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(EscapeControlsExceptTabsAndLineFeeds(in), want) << in;
}

TEST(HasPrefixFoldTest, AsciiCaseIgnored) {
  EXPECT_TRUE(HasPrefixFold("HTTP://x", "http://"));
  EXPECT_TRUE(HasPrefixFold("http://x", "HTTP://"));
  EXPECT_FALSE(HasPrefixFold("http:/", "http://"));
  EXPECT_FALSE(HasPrefixFold("https://x", "http://"));
}

TEST(FormatListTest, BracketsAndBlanks) {
  EXPECT_EQ(FormatList({}), "[]");
  const std::vector<std::string> one{"a"};
  EXPECT_EQ(FormatList(one), "[a]");
  const std::vector<std::string> three{"a", "b c", ""};
  EXPECT_EQ(FormatList(three), "[a b c ]");
}

TEST(FormatDurationTest, CompactText) {
  const std::pair<std::chrono::nanoseconds, std::string_view> cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1500ns, "1.5\xC2\xB5s"},
      {1us, "1\xC2\xB5s"},
      {150ms, "150ms"},
      {1500us, "1.5ms"},
      {999999999ns, "999.999999ms"},
      {1s, "1s"},
      {2500ms, "2.5s"},
      {1s + 1ns, "1.000000001s"},
      {90s, "1m30s"},
      {5min, "5m0s"},
      {1h, "1h0m0s"},
      {1h + 2min + 3s + 4ms, "1h2m3.004s"},
      {100h, "100h0m0s"},
      {-1500ms, "-1.5s"},
      {-3ns, "-3ns"},
      {std::chrono::nanoseconds(std::numeric_limits<std::int64_t>::max()), "2562047h47m16.854775807s"},
      {std::chrono::nanoseconds(std::numeric_limits<std::int64_t>::min()), "-2562047h47m16.854775808s"},
  };
  for (const auto& [d, want] : cases) EXPECT_EQ(FormatDuration(d), want) << d.count();
}

TEST(CanonicalHeaderKeyTest, UpperCasesWordStarts) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"content-type", "Content-Type"},
      {"CONTENT-LENGTH", "Content-Length"},
      {"x-api-KEY", "X-Api-Key"},
      {"Authorization", "Authorization"},
      {"-foo", "-Foo"},
      {"x--y", "X--Y"},
      {"1abc-def", "1abc-Def"},
      {"a_b.c", "A_b.c"},
      {"", ""},
      {"foo bar", "foo bar"},        // a space: left alone
      {"foo:bar", "foo:bar"},        // not a token character
      {"x-\xC3\xA9t\xC3\xA9", "x-\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CanonicalHeaderKey(in), want) << in;
}

TEST(TrimSpaceTest, AsciiAndUnicodeBlanks) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n a b \v\f", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},                  // NBSP and ideographic space
      {"\xE2\x80\x89" "x" "\xC2\x85", "x"},
      {"\xFF x \xFF", "\xFF x \xFF"},                  // invalid bytes are not blanks
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},              // zero width space is not White_Space
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(TrimSpace(in), want) << testing::PrintToString(in);
}

TEST(CaseTest, AsciiOnly) {
  EXPECT_EQ(ToLower("AbC-\xC3\x89-Z"), "abc-\xC3\x89-z");
  EXPECT_EQ(ToUpper("aBc-\xC3\xA9-z"), "ABC-\xC3\xA9-Z");
}

TEST(LowerSentenceStartTest, OnlyASentenceCaseWordIsLowered) {
  const std::pair<const char*, const char*> cases[] = {
      {"No such file or directory", "no such file or directory"},
      {"Truncated tar archive", "truncated tar archive"},
      {"SSL certificate problem", "SSL certificate problem"},
      {"EOF", "EOF"},
      {"A", "A"},
      {"", ""},
      {"already lower", "already lower"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(LowerSentenceStart(in), want) << in;
}

TEST(SplitTest, Pieces) {
  using V = std::vector<std::string>;
  const std::tuple<std::string_view, std::string_view, V> cases[] = {
      {"a,b,c", ",", V{"a", "b", "c"}},
      {"", ",", V{""}},
      {"a,", ",", V{"a", ""}},
      {",", ",", V{"", ""}},
      {"a::b::", "::", V{"a", "b", ""}},
      {"abc", "x", V{"abc"}},
      {"a\xC3\xA9" "b", "", V{"a", "\xC3\xA9", "b"}},
      {"", "", V{}},
  };
  for (const auto& [s, sep, want] : cases) EXPECT_EQ(Split(s, sep), want) << s << " / " << sep;
}

TEST(JoinTest, Separators) {
  EXPECT_EQ(Join(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(Join(std::vector<std::string>{"a"}, ","), "a");
  EXPECT_EQ(Join(std::vector<std::string>{"a", "", "c"}, ", "), "a, , c");
}

TEST(ReplaceAllTest, NonOverlappingLeftToRight) {
  const std::tuple<std::string_view, std::string_view, std::string_view, std::string_view> cases[] = {
      {"aaa", "a", "b", "bbb"},
      {"aaaa", "aa", "a", "aa"},
      {"aaa", "aa", "x", "xa"},
      {"abc", "x", "y", "abc"},
      {"a.b.c", ".", "", "abc"},
      {"ab", "", "-", "-a-b-"},
      {"\xC3\xA9", "", "|", "|\xC3\xA9|"},
      {"", "", "x", "x"},
  };
  for (const auto& [s, from, to, want] : cases) EXPECT_EQ(ReplaceAll(s, from, to), want) << s;
}

}  // namespace
}  // namespace quarn::base
