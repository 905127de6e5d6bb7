#include "base/yaml_scalar.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <regex>
#include <string>

namespace quarn::base {
namespace {

// The number, base-60 and date forms of YAML 1.1 and 1.2 as one regular expression (after a
// sign, only a digit or a point can start one): the grammar's own shape, against which the
// hand-written matcher is checked.
bool numericByRegex(std::string_view s) {
  const std::string_view unsigned_part = s.starts_with('+') || s.starts_with('-') ? s.substr(1) : s;
  if (unsigned_part.empty() || !(std::isdigit(static_cast<unsigned char>(unsigned_part[0])) || unsigned_part[0] == '.')) {
    return false;
  }
  static const std::regex kNumeric(
      "[-+]?(0b[01_]+|0o?[0-7_]+|0x[0-9a-f_]+"
      "|[0-9][0-9_]*(:[0-5]?[0-9])*(\\.[0-9_.]*)?(e[-+]?[0-9]+)?"
      "|[0-9_]*\\.[0-9_.]*(e[-+]?[0-9]+)?|\\.(inf|nan))"
      "|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([t \\t].*)?",
      std::regex::ECMAScript);
  std::string lower(s);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::regex_match(lower, kNumeric);
}

TEST(YamlLooksNumericTest, AgreesWithTheGrammar) {
  const char* samples[] = {"0",      "-0",     "+12",     "1_000",  "017",     "0o17",    "0O8",   "0x1F",
                           "0xg",    "0b101",  "0b2",     "1:30",   "1:60",    "1:5:59",  "1:",    "1:123",
                           ".5",     "5.",     ".",       "1.2.3",  "1e3",     "1E+3",    "1e",    "1.e-2",
                           "_.5",    "1_.5",   ".inf",   "-.INF",   ".NaN",   "+.nan",   "2001-12-14", "2001-1-1t10:00",
                           "2001-12-14 x", "2001-12-145", "-2001-12-14", "20011-1-1", "1_:30", "abc", "1a",
                           "", "+", "-", "e5"};
  for (const char* s : samples) EXPECT_EQ(YamlLooksNumeric(s), numericByRegex(s)) << s;

  // Random strings over the bytes the forms are made of.
  constexpr std::string_view kAlphabet = "0123456789_.:-+eEbBoOxXaAfFtT \tinfnaz";
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<size_t> length(1, 12), pick(0, kAlphabet.size() - 1);
  for (int i = 0; i < 50000; ++i) {
    std::string s;
    for (size_t n = length(rng); n > 0; --n) s += kAlphabet[pick(rng)];
    if (i % 3 == 0) s.insert(0, "20");
    ASSERT_EQ(YamlLooksNumeric(s), numericByRegex(s)) << '"' << s << '"';
  }
}

}  // namespace
}  // namespace quarn::base
