#include "mcp/tool_name.h"

#include <gtest/gtest.h>

#include <regex>

namespace quarn::mcp {
namespace {

TEST(ToolName, JoinsThePathWithinTheNameRules) {
  EXPECT_EQ(ToolName({"alerts", "get-alerts"}), "alerts_get-alerts");
  EXPECT_EQ(ToolName({"dash board", "list.v2"}), "dash_board_list_v2");

  const std::vector<std::string> long_a = {"group", std::string(70, 'a')};
  const std::vector<std::string> long_b = {"group", std::string(69, 'a') + "b"};
  const std::string a = ToolName(long_a);
  const std::string b = ToolName(long_b);
  EXPECT_EQ(a.size(), kMaxToolName);
  EXPECT_EQ(b.size(), kMaxToolName);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, 55), b.substr(0, 55));
  EXPECT_EQ(a, ToolName(long_a)) << "the same path gives the same name";
  const std::regex rule("^[a-zA-Z0-9_-]{1,64}$");
  EXPECT_TRUE(std::regex_match(a, rule)) << a;
}

}  // namespace
}  // namespace quarn::mcp
