#include "base/json/value_skip.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/depth.h"

namespace quarn::base {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

TEST(SkipJsonValue, EndsJustPastTheValue) {
  struct Case {
    std::string_view text;
    std::size_t end;
  };
  const Case cases[] = {
      {"  12 , 3", 4},
      {"-1.5e+3]", 7},
      {"true}", 4},
      {"null", 4},
      {R"("a\"b" x)", 6},
      {R"( {"a" : [1, {"b": []}], "c": {}} tail)", 32},
      {"[ ]", 3},
      {"[[], [[]]]", 10},
  };
  for (const Case& c : cases) EXPECT_EQ(SkipJsonValue(c.text, 0), c.end) << c.text;
}

TEST(SkipJsonValue, RefusesWhatIsNoValue) {
  for (std::string_view text :
       {"", "  ", "]", "tru", "-", "[1,]", "[1 2]", "{\"a\" 1}", "{1: 2}", "{\"a\": 1,}", "[\"a]", "{", "[1"}) {
    EXPECT_EQ(SkipJsonValue(text, 0), kNone) << text;
  }
}

TEST(SkipJsonValue, CountsTheLevelsOpenAround) {
  const std::string deepest = std::string(kMaxJsonDepth, '[') + "1" + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(SkipJsonValue(deepest, 0), deepest.size());
  EXPECT_EQ(SkipJsonValue(deepest, 0, 1), kNone);
  // Empty containers do not count.
  const std::string empty_inside = std::string(kMaxJsonDepth, '[') + "[]" + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(SkipJsonValue(empty_inside, 0), empty_inside.size());
}

TEST(SkipJsonNumber, TakesTheRunLooselyIfItHoldsADigit) {
  EXPECT_EQ(JsonNumberRunEnd("-1.5e+3,", 0), 7u);
  EXPECT_EQ(SkipJsonNumber("-1.5e+3,", 0), 7u);
  EXPECT_EQ(SkipJsonNumber("1-2+3]", 0), 5u);
  EXPECT_EQ(JsonNumberRunEnd("-e,", 0), 2u);
  EXPECT_EQ(SkipJsonNumber("-e,", 0), kNone);
  EXPECT_EQ(SkipJsonSpace(" \t\r\n x", 0), 5u);
  EXPECT_EQ(SkipJsonSpace("  ", 0), 2u);
}

}  // namespace
}  // namespace quarn::base
