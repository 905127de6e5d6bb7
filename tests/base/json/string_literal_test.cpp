#include "base/json/string_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn::base {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

TEST(ReadJsonEscape, SizesAndCharacters) {
  struct Case {
    std::string_view text;
    std::size_t size;
    char32_t rune;
    bool lone;
  };
  const Case cases[] = {
      {R"(\n)", 2, '\n', false},       {R"(\/)", 2, '/', false},
      {R"(\u00e9)", 6, 0xE9, false},   {R"(\ud83d\ude00)", 12, 0x1F600, false},
      {R"(\ud83d)", 6, 0xFFFD, true},  {R"(\ud83dx)", 6, 0xFFFD, true},
      {R"(\ud800\u0041)", 6, 0xFFFD, true}, {R"(\udc00)", 6, 0xFFFD, true},
      {R"(\ud800\u12g4)", 6, 0xFFFD, true}, {R"(\x)", 0, 0, false},
      {R"(\u12)", 0, 0, false},         {R"(\u12g4)", 0, 0, false},
      {"\\", 0, 0, false},
  };
  for (const Case& c : cases) {
    const JsonEscape e = ReadJsonEscape(c.text, 0);
    EXPECT_EQ(e.size, c.size) << c.text;
    if (c.size == 0) continue;
    EXPECT_EQ(e.rune, c.rune) << c.text;
    EXPECT_EQ(e.lone_surrogate, c.lone) << c.text;
  }
}

TEST(UnescapeJsonString, ReadsAsParseJsonReads) {
  const std::string text = "\"a\\\"b \\u00e9 \\ud83d \xFF" "c<&>\" tail";
  std::string out = "kept:";
  EXPECT_EQ(UnescapeJsonString(text, 1, out), text.find(" tail"));
  EXPECT_EQ(out, "kept:a\"b \u00e9 \uFFFD \uFFFD" "c<&>");
}

TEST(UnescapeJsonString, RefusesMalformedLiterals) {
  for (std::string_view text : {"\"abc", "\"a\nb\"", "\"\\x\"", "\"\\u12\"", "\"abc\\"}) {
    std::string out;
    EXPECT_EQ(UnescapeJsonString(text, 1, out), kNone) << text;
  }
}

TEST(SkipJsonString, EndsWhereUnescapingEnds) {
  for (std::string_view text : {R"("plain")", R"("\"\\\u0041\ud800")", "\"\xFF\"", R"("a" , "b")"}) {
    std::string out;
    EXPECT_EQ(SkipJsonString(text, 1), UnescapeJsonString(text, 1, out)) << text;
  }
  for (std::string_view text : {"\"abc", "\"a\tb\"", "\"\\q\""}) EXPECT_EQ(SkipJsonString(text, 1), kNone) << text;
}

}  // namespace
}  // namespace quarn::base
