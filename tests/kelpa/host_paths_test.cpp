// Registry paths made absolute, and the choice of a host's directory.
#include "kelpa/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

TEST(ExpandHostPathTest, HomeForTildeTheWorkingDirectoryForEverythingElse) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"~/.claude/skills", "/home/u/.claude/skills"},
      {".claude/skills", "/w/.claude/skills"},
      {"/abs/x", "/w/abs/x"},
      {"~", "/w/~"},
      {"~/", "/home/u"},
      {"~/a/../b//c/", "/home/u/b/c"},
      {"../up", "/up"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(expandHostPath(in, "/home/u", "/w"), want) << in;
  EXPECT_EQ(expandHostPath("~/.claude", "", "/w"), ".claude");
}

TEST(DefaultsTest, FillsOnlyWhatIsMissing) {
  quarn::testing::ScopedEnv home("HOME", "/home/from-env");
  EXPECT_EQ(defaults("/h", "/c").home, "/h");
  EXPECT_EQ(defaults("", "/c").home, "/home/from-env");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(defaults("/h", "").cwd, here);
  quarn::testing::ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(defaults("", "/c").home, "");
}

TEST(ExistsTest, OnlyNothingThereIsAbsent) {
  fixtures::Places at;
  EXPECT_TRUE(exists(at.Home()));
  EXPECT_FALSE(exists(at.Home(".nothing")));
  // A file where a directory is expected is not "nothing there".
  fixtures::Places::Write(at.Home("file"), "x");
  EXPECT_TRUE(exists(at.Home("file/below")));
  ASSERT_EQ(symlink("missing", at.Home("dangling").c_str()), 0);
  EXPECT_FALSE(exists(at.Home("dangling")));
  if (geteuid() != 0) {  // root reads through any permission
    fixtures::Places::MakeDir(at.Home("locked/inner"));
    chmod(at.Home("locked").c_str(), 0);
    EXPECT_TRUE(exists(at.Home("locked/inner")));
    chmod(at.Home("locked").c_str(), 0755);
  }
}

TEST(ChooseScopePathTest, FirstExistingCandidateElseTheFirst) {
  fixtures::Places at;
  const Host codex{.id = "codex",
                   .project_skills_dirs = {".agents/skills"},
                   .user_skills_dirs = {"~/.agents/skills", "~/.codex/skills"}};
  const Host eve{.id = "eve", .project_skills_dirs = {"agent/skills"}};
  const std::string home = at.Home(), cwd = at.Cwd();
  EXPECT_EQ(chooseScopePath("user", home, cwd, codex), home + "/.agents/skills");
  fixtures::Places::MakeDir(at.Home(".codex/skills"));
  EXPECT_EQ(chooseScopePath("user", home, cwd, codex), home + "/.codex/skills");
  fixtures::Places::MakeDir(at.Home(".agents/skills"));
  EXPECT_EQ(chooseScopePath("user", home, cwd, codex), home + "/.agents/skills");
  EXPECT_EQ(chooseScopePath("project", home, cwd, codex), cwd + "/.agents/skills");
  EXPECT_EQ(chooseScopePath("user", home, cwd, eve), "");
  EXPECT_EQ(canonicalScopePath("user", home, cwd, eve), "");
  // Any scope but "user" reads the project directories.
  EXPECT_EQ(canonicalScopePath("elsewhere", home, cwd, eve), cwd + "/agent/skills");
}

}  // namespace
}  // namespace kelpa
