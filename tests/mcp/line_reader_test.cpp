#include "mcp/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarn::mcp {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::vector<Line> lines;
};

TEST(LineReader, SplitsAtLineFeedsAndSkipsWhatIsTooLong) {
  const std::vector<Case> cases = {
      {"empty input", "", {}},
      {"one line", "{}\n", {{"{}", false}}},
      {"last line without a line feed", "a\nb", {{"a", false}, {"b", false}}},
      {"carriage return before the line feed", "a\r\nb\r\n", {{"a", false}, {"b", false}}},
      {"empty lines are lines", "\n\n", {{"", false}, {"", false}}},
      {"exactly the limit", "12345678\n", {{"12345678", false}}},
      {"over the limit, then on", "123456789\nok\n", {{"", true}, {"ok", false}}},
      {"over the limit at the end", "x\n1234567890123", {{"x", false}, {"", true}}},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    LineReader reader(in, 8);
    std::vector<Line> got;
    while (auto line = reader.Next()) got.push_back(*line);
    ASSERT_EQ(got.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.lines[i].text) << c.name << " line " << i;
      EXPECT_EQ(got[i].too_long, c.lines[i].too_long) << c.name << " line " << i;
    }
  }
}

}  // namespace
}  // namespace quarn::mcp
