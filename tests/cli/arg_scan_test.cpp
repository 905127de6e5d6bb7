#include "cli/arg_scan.h"

#include <gtest/gtest.h>

#include "cli/command.h"

namespace quarn::cli {
namespace {

// A command with a bool and a string flag, each with a shorthand.
struct Line {
  Command cmd{"app", ""};
  bool verbose = false;
  std::string output;

  Line() {
    cmd.Flags().Bool("verbose", "v", false, "", &verbose);
    cmd.Flags().String("output", "o", "", "", &output);
  }

  // Each token as "kind:index:name=value" (name and value only where the token has them).
  std::vector<std::string> tokens(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    ArgScanner scan(args, cmd);
    while (auto t = scan.Next()) {
      static constexpr const char* kKinds[] = {"pos", "flag", "unknown", "missing", "end"};
      std::string s = std::string(kKinds[static_cast<int>(t->kind)]) + ":" + std::to_string(t->index);
      if (!t->name.empty()) s += ":" + std::string(t->shorthand ? "-" : "--") + std::string(t->name);
      if (t->value) s += "=" + std::string(*t->value);
      out.push_back(std::move(s));
    }
    return out;
  }
};

using Tokens = std::vector<std::string>;

TEST(ArgScanner, LongFlagsTakeTheirValueAfterAnEqualsSignOrAsTheNextWord) {
  Line l;
  EXPECT_EQ(l.tokens({"--output=json", "--output", "-x", "--verbose", "a"}),
            (Tokens{"flag:0:--output=json", "flag:1:--output=-x", "flag:3:--verbose", "pos:4"}));
  EXPECT_EQ(l.tokens({"--verbose=false", "--output"}), (Tokens{"flag:0:--verbose=false", "missing:1:--output"}));
}

TEST(ArgScanner, AClusterReadsBoolsThenAtMostOneValue) {
  Line l;
  EXPECT_EQ(l.tokens({"-vo", "json", "x"}), (Tokens{"flag:0:-v", "flag:0:-o=json", "pos:2"}));
  EXPECT_EQ(l.tokens({"-ovjson"}), (Tokens{"flag:0:-o=vjson"}));
  EXPECT_EQ(l.tokens({"-vo=yaml", "-v=false"}), (Tokens{"flag:0:-v", "flag:0:-o=yaml", "flag:1:-v=false"}));
  EXPECT_EQ(l.tokens({"-vo"}), (Tokens{"flag:0:-v", "missing:0:-o"}));
}

TEST(ArgScanner, UnknownFlagsTakeNoValueAndEndTheirCluster) {
  Line l;
  EXPECT_EQ(l.tokens({"--bogus", "x", "-vxo", "y"}),
            (Tokens{"unknown:0:--bogus", "pos:1", "flag:2:-v", "unknown:2:-x", "pos:3"}));
}

TEST(ArgScanner, EveryWordAfterTheTerminatorIsPositional) {
  Line l;
  EXPECT_EQ(l.tokens({"-", "--", "-v", "--", "--output"}), (Tokens{"pos:0", "end:1", "pos:2", "pos:3", "pos:4"}));
}

TEST(ArgScanner, LookupsFollowTheCommandTheCallerMovesTo) {
  Line l;
  Command& child = l.cmd.AddCommand(std::make_unique<Command>("child", ""));
  std::string name;
  child.Flags().String("name", "n", "", "", &name);
  const std::vector<std::string> args = {"--name", "x", "child", "--name", "y"};
  ArgScanner scan(args, l.cmd);
  EXPECT_EQ(scan.Next()->kind, ArgKind::kUnknownFlag);
  EXPECT_EQ(scan.Next()->kind, ArgKind::kPositional);
  EXPECT_EQ(scan.Next()->kind, ArgKind::kPositional);
  scan.SetCommand(child);
  auto t = scan.Next();
  EXPECT_EQ(t->kind, ArgKind::kFlag);
  EXPECT_EQ(t->value, "y");
  EXPECT_FALSE(scan.Next());
}

}  // namespace
}  // namespace quarn::cli
