// One target per distinct directory, the hosts that share it, and hosts without a directory.
#include "kelpa/targets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "support/result_assert.h"

namespace kelpa {
namespace {

class TargetsTest : public ::testing::Test {
 protected:
  Targets targets(const std::string& mode, std::vector<std::string> ids, const std::string& scope) {
    auto t = ResolveInstallTargets(at_.Home(), at_.Cwd(), "", mode, ids, scope, "demo");
    EXPECT_OK(t);
    return *t;
  }
  fixtures::Places at_;
};

TEST_F(TargetsTest, HostsSharingADirectoryFormOneGroup) {
  fixtures::Places::MakeDir(at_.Home(".agents/skills"));
  Targets t = targets("explicit", {"universal", "codex", "cline", "claude-code"}, "user");
  EXPECT_TRUE(t.errors.empty());
  EXPECT_EQ(t.groups, (std::vector<TargetGroup>{
                          {{"universal", "codex", "cline"}, "demo", at_.Home(".agents/skills/demo")},
                          {{"claude-code"}, "demo", at_.Home(".claude/skills/demo")},
                      }));
}

TEST_F(TargetsTest, AnExistingLaterCandidateIsPreferred) {
  fixtures::Places::MakeDir(at_.Home(".codex/skills"));
  Targets t = targets("explicit", {"codex", "cline"}, "user");
  ASSERT_EQ(t.groups.size(), 2u);
  EXPECT_EQ(t.groups[0].target_dir, at_.Home(".agents/skills/demo"));
  EXPECT_EQ(t.groups[0].host_ids, std::vector<std::string>{"cline"});
  EXPECT_EQ(t.groups[1].target_dir, at_.Home(".codex/skills/demo"));
}

TEST_F(TargetsTest, ProjectScopeIsBelowTheWorkingDirectory) {
  Targets t = targets("explicit", {"claude-code", "eve"}, "project");
  EXPECT_EQ(t.groups, (std::vector<TargetGroup>{{{"claude-code"}, "demo", at_.Cwd(".claude/skills/demo")},
                                                {{"eve"}, "demo", at_.Cwd("agent/skills/demo")}}));
}

TEST_F(TargetsTest, EveryHostInUserScopeLeavesTwoWithoutADirectory) {
  Targets t = targets("*", {}, "user");
  EXPECT_EQ(t.errors,
            (std::vector<ReportError>{
                {.host_id = "eve", .reason = "unsupported-scope", .scope = "user", .skill_name = "demo"},
                {.host_id = "promptscript", .reason = "unsupported-scope", .scope = "user", .skill_name = "demo"}}));
  EXPECT_TRUE(std::is_sorted(t.groups.begin(), t.groups.end(),
                             [](const TargetGroup& a, const TargetGroup& b) { return a.target_dir < b.target_dir; }));
}

TEST_F(TargetsTest, UnknownIdsComeFirstThenUnsupportedScopes) {
  Targets t = targets("explicit", {"eve", "nope", "codex"}, "user");
  ASSERT_EQ(t.errors.size(), 2u);
  EXPECT_EQ(t.errors[0], (ReportError{.agent = "nope", .reason = "unknown-host"}));
  EXPECT_EQ(t.errors[1].reason, "unsupported-scope");
  ASSERT_EQ(t.groups.size(), 1u);
}

TEST_F(TargetsTest, LinksOnTheWayAreFollowedAndOneLeadingOutIsNamed) {
  fixtures::Places::MakeDir(at_.Home(".agents/skills"));
  fixtures::Places::MakeDir(at_.Home(".claude"));
  std::filesystem::create_directory_symlink("../.agents/skills", at_.Home(".claude/skills"));
  fixtures::Places::MakeDir(at_.Cwd("outside"));
  fixtures::Places::MakeDir(at_.Home(".cursor"));
  std::filesystem::create_directory_symlink(at_.Cwd("outside"), at_.Home(".cursor/skills"));
  Targets t = targets("explicit", {"claude-code", "codex", "cursor"}, "user");
  EXPECT_EQ(t.groups,
            (std::vector<TargetGroup>{
                {{"claude-code", "codex"}, "demo", at_.Home(".agents/skills/demo"), std::nullopt},
                {{"cursor"}, "demo", at_.Cwd("outside/demo"), LinkHop{at_.Home(".cursor/skills"), at_.Cwd("outside")}},
            }));
  // In project scope the working directory is the root, and the home is outside it.
  fixtures::Places::MakeDir(at_.Cwd(".claude"));
  std::filesystem::create_directory_symlink(at_.Home(".agents/skills"), at_.Cwd(".claude/skills"));
  Targets project = targets("explicit", {"claude-code"}, "project");
  EXPECT_EQ(project.groups,
            (std::vector<TargetGroup>{{{"claude-code"},
                                       "demo",
                                       at_.Home(".agents/skills/demo"),
                                       LinkHop{at_.Cwd(".claude/skills"), at_.Home(".agents/skills")}}}));
}

TEST_F(TargetsTest, AutomaticModeUsesDetection) {
  EXPECT_TRUE(targets("auto", {}, "user").groups.empty());
  fixtures::Places::MakeDir(at_.Home(".claude"));
  EXPECT_EQ(targets("", {}, "user").groups.size(), 1u);
}

}  // namespace
}  // namespace kelpa
