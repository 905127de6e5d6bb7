// The install flags: scope, agent lists and what makes them invalid.
#include "kelpa/install_flags.h"

#include <gtest/gtest.h>

namespace kelpa {
namespace {

TEST(SplitFlagValuesTest, CommasAndWhiteSpaceSeparate) {
  EXPECT_EQ(splitFlagValues({"codex,claude-code", " a\tb\nc ,, ", ""}),
            (std::vector<std::string>{"codex", "claude-code", "a", "b", "c"}));
  EXPECT_TRUE(splitFlagValues({}).empty());
}

TEST(ParseScopeFlagTest, ExactValuesOnly) {
  EXPECT_EQ(ParseScopeFlag("").first, "user");
  EXPECT_EQ(ParseScopeFlag("user").first, "user");
  EXPECT_EQ(ParseScopeFlag("project").first, "project");
  for (const char* bad : {"User", " user", "nowhere"}) {
    auto [scope, errors] = ParseScopeFlag(bad);
    EXPECT_EQ(scope, "user");
    EXPECT_EQ(errors, (std::vector<ReportError>{{.flag = "scope", .reason = "invalid-scope", .value = bad}}));
  }
}

TEST(AgentSelectorTest, AutoStarAndExplicit) {
  struct Case {
    std::vector<std::string> values;
    AgentSelector want;
    std::string star_error;  // the value of an "agent-star-must-be-alone" record
  };
  const Case cases[] = {
      {{}, {"auto", {}}, ""},
      {{""}, {"auto", {}}, ""},
      {{"*"}, {"*", {}}, ""},
      {{"*", "codex"}, {"*", {}}, "*,codex"},
      {{"*,codex"}, {"*", {}}, "*,codex"},
      {{"codex,claude-code", "codex"}, {"explicit", {"codex", "claude-code"}}, ""},
      {{"roo roo-code"}, {"explicit", {"roo", "roo-code"}}, ""},
  };
  for (const Case& c : cases) {
    auto [got, errors] = AgentSelectorFromFlags(c.values);
    EXPECT_EQ(got, c.want) << ::testing::PrintToString(c.values);
    if (c.star_error.empty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_EQ(
          errors,
          (std::vector<ReportError>{{.flag = "agent", .reason = "agent-star-must-be-alone", .value = c.star_error}}));
    }
  }
}

TEST(ParseInstallFlagsTest, CarriesSwitchesAndProblemsInOrder) {
  InstallFlags f = ParseInstallFlags("bad", false, {"*", "x"}, true, true, false);
  EXPECT_EQ(f.scope, "user");
  EXPECT_TRUE(f.scope_explicit);
  EXPECT_TRUE(f.yes && f.dry_run && !f.force);
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_EQ(f.errors[0].reason, "invalid-scope");
  EXPECT_EQ(f.errors[1].reason, "agent-star-must-be-alone");
  EXPECT_EQ(InstallFlagError(f).error().Message(), "Invalid install flags.");

  InstallFlags empty_given = ParseInstallFlags("", true, {}, false, false, true);
  EXPECT_TRUE(empty_given.scope_explicit);
  EXPECT_EQ(empty_given.scope, "user");
  EXPECT_TRUE(InstallFlagError(empty_given));
  EXPECT_FALSE(ParseInstallFlags("", false, {}, false, false, false).scope_explicit);
}

}  // namespace
}  // namespace kelpa
