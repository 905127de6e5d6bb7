#include "output/jq_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quarn::output {
namespace {

TEST(ScanJqInput, RemembersIntegerLiteralsADoubleRounds) {
  struct Case {
    const char* name;
    std::string text;
    double value;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"past 2^53", R"({"id":9007199254740993})", 9007199254740992.0, "9007199254740993"},
      {"negative", "[-123456789012345678901234567890]", -123456789012345678901234567890.0,
       "-123456789012345678901234567890"},
      {"2^53 itself", "[9007199254740992]", 9007199254740992.0, "9007199254740992"},
      {"below 2^53 reads exactly", "[9007199254740991]", 9007199254740991.0, std::nullopt},
      {"beyond the largest double", "[1" + std::string(400, '0') + "]", HUGE_VAL, "1" + std::string(400, '0')},
      {"a fraction is no integer", "[12345678901234567890.5]", 12345678901234567890.5, std::nullopt},
      {"an exponent is no integer", "[12345678901234567e3]", 12345678901234567e3, std::nullopt},
      {"digits inside a string", R"(["12345678901234567890"])", 12345678901234567890.0, std::nullopt},
      {"digits inside a key", R"({"12345678901234567890":1})", 12345678901234567890.0, std::nullopt},
      {"after an escaped quote", R"(["a\"",12345678901234567890])", 12345678901234567890.0, "12345678901234567890"},
      {"after an escaped backslash", R"(["a\\",12345678901234567890])", 12345678901234567890.0, "12345678901234567890"},
      // Both read as 2^53: which one a result carries cannot be told.
      {"two literals, one double", "[9007199254740992,9007199254740993]", 9007199254740992.0, std::nullopt},
      {"one literal twice", "[9007199254740993,9007199254740993]", 9007199254740992.0, "9007199254740993"},
  };
  for (const Case& c : cases) {
    const JqInput input = ScanJqInput(c.text);
    const auto found = input.wide.Find(c.value);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.want) << c.name;
    EXPECT_FALSE(input.repaired) << c.name;
  }
}

TEST(ScanJqInput, HalfSurrogatePairsReadAsReplacementCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"a high half at the end", R"(["cut \ud83d"])", R"(["cut \ufffd"])"},
      {"a low half alone", R"(["\ude00x"])", R"(["\ufffdx"])"},
      {"a high half before another escape", R"(["\ud83d\u0041"])", R"(["\ufffd\u0041"])"},
      {"two high halves", R"(["\ud83d\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},
      {"in a key", R"({"\uDBFF":1,"b":"\ud800"})", R"({"\ufffd":1,"b":"\ufffd"})"},
      {"a whole pair stays", R"(["\ud83d\ude00"])", std::nullopt},
      {"an escaped backslash before u", R"(["\\ud83d"])", std::nullopt},
      {"no escapes", R"({"a":[1,2]})", std::nullopt},
      {"a malformed escape is left to the library", R"(["\ud8"])", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanJqInput(c.text).repaired, c.want) << c.name;
  }
}

}  // namespace
}  // namespace quarn::output
