#include "base/json/token_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::base {
namespace {

struct Tokens {
  std::vector<std::size_t> surrogates;
  std::vector<std::string> numbers;
  std::string brackets;

  void LoneSurrogate(std::size_t at) { surrogates.push_back(at); }
  void Number(std::size_t, std::string_view token) { numbers.emplace_back(token); }
  void Bracket(char c) { brackets += c; }
};

TEST(ScanJsonTokens, FindsTokensOutsideStrings) {
  const std::string text = R"({"a[1]": [12, -3.5e+2, "\ud83d\ude00 \ud800", {"b": 7}]})";
  Tokens t;
  ScanJsonTokens(text, t);
  EXPECT_EQ(t.numbers, (std::vector<std::string>{"12", "-3.5e+2", "7"}));
  EXPECT_EQ(t.brackets, "{[{}]}");
  EXPECT_EQ(t.surrogates, (std::vector<std::size_t>{text.find(R"(\ud800)")}));
}

TEST(ScanJsonTokens, ScansMalformedTextOn) {
  Tokens t;
  ScanJsonTokens(R"(["\x", 1, "\udc00", 2] 3-4 "open \ud800)", t);
  EXPECT_EQ(t.numbers, (std::vector<std::string>{"1", "2", "3-4"}));
  EXPECT_EQ(t.surrogates.size(), 2u);
  EXPECT_EQ(t.brackets, "[]");
}

}  // namespace
}  // namespace quarn::base
