// The `skill` commands inside a command tree: flags, streams and the errors they end with.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fixtures.h"
#include "kelpa/command/skill_command.h"
#include "support/result_assert.h"

namespace kelpa::command {
namespace {

struct Outcome {
  std::string error;  // "" for success
  std::string out;
  std::string err;
};

class SkillCommandTest : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args, const std::string& input = "", Options o = {}) {
    if (o.app_id.empty()) o.app_id = "demo-app";
    if (o.bundle.Kind().empty()) o.bundle = FilesBundle(fixtures::DemoSkill());
    if (o.home.empty()) o.home = at_.Home();
    if (o.cwd.empty()) o.cwd = at_.Cwd();
    quarn::cli::Command root("demo-app", "A program that embeds kelpa");
    root.AddCommand(NewSkillCommand(o));
    std::istringstream in(input);
    std::ostringstream out, err;
    root.SetIn(&in);
    root.SetOut(&out);
    root.SetErr(&err);
    root.SetArgs(std::move(args));
    auto st = root.Execute();
    return {quarn::testing::ErrorText(st), out.str(), err.str()};
  }
  fixtures::Places at_;
};

TEST_F(SkillCommandTest, TheGroupAloneShowsItsHelp) {
  Outcome o = run({"skill"});
  EXPECT_EQ(o.error, "");
  EXPECT_TRUE(o.out.starts_with("Manage bundled Agent Skill\n\nUsage:\n  demo-app skill [command]\n")) << o.out;
  EXPECT_NE(o.out.find("  install     Install bundled Agent Skill\n"), std::string::npos);
}

TEST_F(SkillCommandTest, InstallFlagsInItsHelp) {
  Outcome o = run({"skill", "install", "--help"});
  for (const char* line :
       {"      --agent stringArray   Target agent id. Repeat for multiple agents. Use '*' for all.\n",
        "      --dry-run             Show install plan without writing\n",
        "      --force               Overwrite unsafe target conflicts\n",
        "      --scope string        Install scope: user or project\n",
        "  -y, --yes                 Skip prompts and accept policy-selected targets\n"}) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
  }
}

TEST_F(SkillCommandTest, InstallsWithTheCommandsOwnStreamsAndAppId) {
  Outcome o = run({"skill", "install", "--scope", "project", "--agent", "claude-code", "-y", "extra", "words"});
  EXPECT_EQ(o.error, "");
  const std::string dir = at_.Cwd(".claude/skills/demo");
  EXPECT_EQ(o.out, "  - demo -> " + dir + " (claude-code)\n");
  EXPECT_EQ(o.err, "");
  EXPECT_NE(fixtures::Places::Read(dir + "/.kelpa.json").find("\"appId\": \"demo-app\""), std::string::npos);
}

TEST_F(SkillCommandTest, RepeatedAgentsAndLists) {
  Outcome o = run({"skill", "install", "--scope", "user", "--agent", "codex,claude-code", "--agent", "codex", "--yes",
                   "--dry-run"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out, "  - demo -> " + at_.Home(".agents/skills/demo") + " (codex)\n  - demo -> " +
                       at_.Home(".claude/skills/demo") + " (claude-code)\n");
  EXPECT_FALSE(std::filesystem::exists(at_.Home(".agents")));
}

TEST_F(SkillCommandTest, Failures) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--scope", "nowhere"}, "Invalid install flags."},
      {{"--scope", "User", "--agent", "codex", "--yes"}, "Invalid install flags."},
      {{"--agent", "*", "--agent", "codex"}, "Invalid install flags."},
      {{"--agent", "*,codex"}, "Invalid install flags."},
      {{}, "Agent selection failed."},
      {{"--scope", "user"}, "Agent selection failed."},
      {{"--scope", "user", "--agent", "*", "--yes"}, "Installation failed."},
  };
  for (const auto& [flags, want] : cases) {
    std::vector<std::string> args = {"skill", "install"};
    args.insert(args.end(), flags.begin(), flags.end());
    Outcome o = run(args);
    EXPECT_EQ(o.error, want) << ::testing::PrintToString(flags);
    EXPECT_EQ(o.err, "");
    if (want == "Invalid install flags.") {
      EXPECT_EQ(o.out, "");
    }
  }
  EXPECT_EQ(run({"skill", "install"}).out, "kelpa: scope-selection-required\n");
  EXPECT_EQ(run({"skill", "install", "--scope", ""}).out, "kelpa: agent-selection-required\n");
}

TEST_F(SkillCommandTest, OptionStreamsWinOverTheCommands) {
  std::istringstream answers("y\n");
  std::ostringstream mine;
  Options o;
  o.in = &answers;
  o.out = &mine;
  o.stdin_tty = true;
  Outcome r = run({"skill", "install", "--scope", "user", "--agent", "claude-code"}, "n\n", o);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(mine.str(), "  - demo -> " + at_.Home(".claude/skills/demo") + " (claude-code)\nProceed? [y/N] ");
  EXPECT_TRUE(std::filesystem::exists(at_.Home(".claude/skills/demo/SKILL.md")));
}

TEST_F(SkillCommandTest, OptionsAreCopiedWhenTheCommandIsBuilt) {
  Options o;
  o.app_id = "first";
  o.bundle = FilesBundle(fixtures::DemoSkill());
  o.home = at_.Home();
  o.cwd = at_.Cwd();
  auto skill = NewSkillCommand(o);
  o.app_id = "second";
  quarn::cli::Command root("demo-app", "");
  root.AddCommand(std::move(skill));
  std::ostringstream out;
  root.SetOut(&out);
  root.SetArgs({"skill", "install", "--scope", "user", "--agent", "codex", "--yes"});
  ASSERT_TRUE(root.Execute());
  EXPECT_NE(fixtures::Places::Read(at_.Home(".agents/skills/demo/.kelpa.json")).find("\"appId\": \"first\""),
            std::string::npos);
}

}  // namespace
}  // namespace kelpa::command
