#include "base/path.h"

#include <gtest/gtest.h>

namespace quarn::base {
namespace {

TEST(CleanPathTest, RemovesWhatNamesNoOtherPlace) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"a//b/", "a/b"},
      {"/w/./x/../y", "/w/y"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"a/../..", ".."},
      {"../../a/../b", "../../b"},
      {"./a/.", "a"},
      {"//home///u//", "/home/u"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CleanPath(in), want) << in;
}

TEST(JoinPathTest, SkipsEmptyPartsAndCleans) {
  EXPECT_EQ(JoinPath({"/home/u", ".claude/skills"}), "/home/u/.claude/skills");
  EXPECT_EQ(JoinPath({"/w", "/abs/x"}), "/w/abs/x");
  EXPECT_EQ(JoinPath({"/w/", "a/../b/"}), "/w/b");
  EXPECT_EQ(JoinPath({"", ".claude/skills"}), ".claude/skills");
  EXPECT_EQ(JoinPath({"", ""}), "");
  EXPECT_EQ(JoinPath({"/w", "~"}), "/w/~");
}

}  // namespace
}  // namespace quarn::base
