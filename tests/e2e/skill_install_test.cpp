// `telvio skill install` as a user runs it: a temporary home and working directory, flags,
// detection, prompts on a terminal and at the end of input, conflicts, and every error line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "skill_install_fixture.h"
#include "support/terminal_run.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScopePrompt = "Select install scope:\n  1. user\n  2. project\nScope (user/project) [user]: ";
constexpr const char* kAgentsQuestion = "Agents (numbers, ids, comma-separated, empty cancels): ";

TEST_F(SkillInstall, ProjectScopeThenAnUnchangedRerun) {
  ProcessResult r = run({"skill", "install", "--scope", "project", "--agent", "claude-code", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string dir = cwd(".claude/skills/telvio");
  EXPECT_EQ(r.out, line(dir, "claude-code"));
  EXPECT_EQ(r.err, "");
  expectInstalled(dir);
  EXPECT_EQ(ReadFile(dir + "/SKILL.md").substr(0, 20), "---\nname: telvio\ndes");
  EXPECT_TRUE(tree(home()).empty());

  ProcessResult again = run({"skill", "install", "--scope", "project", "--agent", "claude-code", "--yes"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "");
}

TEST_F(SkillInstall, UserScopeFromWhatIsDetectedInTheHome) {
  fs::create_directories(home(".claude"));
  fs::create_directories(home(".codex"));
  fs::create_directories(home(".agents"));  // shared by many agents: names none of them
  ProcessResult r = run({"skill", "install", "--scope", "user", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(home(".agents/skills/telvio"), "codex") + line(home(".claude/skills/telvio"), "claude-code"));
  expectInstalled(home(".agents/skills/telvio"));
  expectInstalled(home(".claude/skills/telvio"));
}

TEST_F(SkillInstall, ProjectScopeFromWhatIsDetectedInTheWorkingDirectory) {
  WriteFile(cwd(".replit"), "run = \"x\"\n");
  ProcessResult r = run({"skill", "install", "--scope", "project", "-y"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(cwd(".agents/skills/telvio"), "replit"));
  expectInstalled(cwd(".agents/skills/telvio"));
}

TEST_F(SkillInstall, AliasesNameTheirHostOnce) {
  ProcessResult r =
      run({"skill", "install", "--scope", "project", "--agent", "roo-code", "--agent", "roo,kimi-code-cli", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(cwd(".agents/skills/telvio"), "kimi-cli") + line(cwd(".roo/skills/telvio"), "roo"));
}

TEST_F(SkillInstall, SharedDirectoryOneCopySeveralHosts) {
  fs::create_directories(home(".agents/skills"));
  ProcessResult r = run(
      {"skill", "install", "--scope", "user", "--agent", "universal", "--agent", "cline", "--agent", "codex", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string dir = home(".agents/skills/telvio");
  EXPECT_EQ(r.out, line(dir, "universal") + line(dir, "cline") + line(dir, "codex"));
  EXPECT_EQ(tree(home(".agents/skills")).size(), 9u);  // telvio/, four files, three directories, .kelpa.json
  expectInstalled(dir);
}

TEST_F(SkillInstall, EveryHostInProjectScope) {
  ProcessResult plan = run({"skill", "install", "--scope", "project", "--agent", "*", "--yes", "--dry-run"});
  EXPECT_EQ(plan.exit_code, 0) << plan.err;
  EXPECT_EQ(std::count(plan.out.begin(), plan.out.end(), '\n'), 72);
  EXPECT_TRUE(tree(cwd()).empty());

  ProcessResult r = run({"skill", "install", "--scope", "project", "--agent", "*", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, plan.out);
  size_t copies = 0;
  for (const auto& e : fs::recursive_directory_iterator(cwd())) copies += e.path().filename() == ".kelpa.json";
  EXPECT_EQ(copies, 51u);  // one per distinct directory
  expectInstalled(cwd("agent/skills/telvio"));
}

TEST_F(SkillInstall, EveryHostInUserScopeFails) {
  ProcessResult r = run({"skill", "install", "--scope", "user", "--agent", "*", "--yes"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "kelpa: unsupported-scope (eve)\nkelpa: unsupported-scope (promptscript)\n");
  EXPECT_EQ(r.err, "Error: Installation failed.\n");
  EXPECT_TRUE(tree(home()).empty());
}

TEST_F(SkillInstall, ForeignDirectoriesAreConflictsUntilForced) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"no metadata", [](const std::string& d) { fs::create_directories(d), WriteFile(d + "/SKILL.md", "mine"); },
       "unmanaged"},
      {"another owner",
       [](const std::string& d) {
         fs::create_directories(d);
         WriteFile(d + "/.kelpa.json", R"({"schemaVersion":1,"appId":"other","skillName":"telvio"})");
       },
       "owner-mismatch"},
      {"a file", [](const std::string& d) { fs::create_directories(fs::path(d).parent_path()), WriteFile(d, "mine"); },
       "unmanaged"},
      {"a link",
       [this](const std::string& d) {
         fs::create_directories(fs::path(d).parent_path());
         fs::create_directories(cwd("mine"));
         fs::create_directory_symlink(cwd("mine"), d);
       },
       "symlink"},
  };
  const std::string dir = home(".claude/skills/telvio");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home(".claude"));
    c.make(dir);
    const auto before = tree(home());
    ProcessResult refused = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "  ! telvio -> " + dir + " (claude-code): " + c.reason + "\n");
    EXPECT_EQ(refused.err, "Error: Installation has conflicts.\n");
    EXPECT_EQ(tree(home()), before);

    ProcessResult forced = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes", "--force"});
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(forced.out, line(dir, "claude-code"));
    EXPECT_FALSE(fs::is_symlink(dir));
    expectInstalled(dir);
    EXPECT_EQ(tree(home(".claude/skills")).front(), "telvio");
    EXPECT_EQ(std::distance(fs::directory_iterator(home(".claude/skills")), fs::directory_iterator()), 1);
  }
  EXPECT_TRUE(tree(cwd("mine")).empty());
}

TEST_F(SkillInstall, OurOlderCopyIsReplacedWithoutForce) {
  const std::string dir = home(".claude/skills/telvio");
  ASSERT_EQ(run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes"}).exit_code, 0);
  // As an earlier version of the program would have left it.
  WriteFile(dir + "/.kelpa.json", R"({"schemaVersion":1,"appId":"telvio","skillName":"telvio","hash":"sha256:0"})");
  WriteFile(dir + "/notes.md", "left behind");
  ProcessResult r = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(dir, "claude-code"));
  EXPECT_FALSE(fs::exists(dir + "/notes.md"));
  expectInstalled(dir);
  EXPECT_EQ(std::distance(fs::directory_iterator(home(".claude/skills")), fs::directory_iterator()), 1);
}

TEST_F(SkillInstall, DryRunWritesNothing) {
  ProcessResult r = run({"skill", "install", "--scope", "user", "--agent", "codex", "--yes", "--dry-run"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, line(home(".agents/skills/telvio"), "codex"));
  EXPECT_TRUE(tree(home()).empty());
}

TEST_F(SkillInstall, ErrorLinesAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string redirect;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--scope", "nowhere"}, "", "", "Error: Invalid install flags.\n"},
      {{"--scope", "User", "--agent", "codex", "--yes"}, "", "", "Error: Invalid install flags.\n"},
      {{"--agent", "*", "--agent", "codex"}, "", "", "Error: Invalid install flags.\n"},
      {{}, "", "kelpa: scope-selection-required\n", "Error: Agent selection failed.\n"},
      {{"extra", "words"}, "", "kelpa: scope-selection-required\n", "Error: Agent selection failed.\n"},
      {{"--scope", ""}, "", "kelpa: agent-selection-required\n", "Error: Agent selection failed.\n"},
      {{"--yes"}, "", "kelpa: no-detected-hosts\n", "Error: Agent selection failed.\n"},
      {{"--agent", "nope", "--agent", "Codex", "--yes"},
       "",
       "kelpa: unknown-host\nkelpa: unknown-host\n",
       "Error: Agent selection failed.\n"},
      {{"--unknown"}, "", "", "Error: unknown flag: --unknown\n"},
      {{"--scope", "user", "--agent", "codex", "--yes"},
       ">/dev/full",
       "",
       "Error: write output: no space left on device\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"skill", "install"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = run(args, "", c.redirect);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(SkillInstall, AFileSystemFailureIsTheSystemsMessage) {
  // A skills directory that nothing can be created in, not even by root. It leads out of the
  // home, so only --force writes there, at the place the summary shows.
  fs::create_directories(home(".claude"));
  fs::create_directory_symlink("/proc/self", home(".claude/skills"));
  ProcessResult r = run({"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes", "--force"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.starts_with("  - telvio -> /proc/") && r.out.ends_with("/telvio (claude-code)\n")) << r.out;
  const std::string resolved =
      r.out.substr(std::string("  - telvio -> ").size(),
                   r.out.size() - std::string("  - telvio -> ").size() - std::string(" (claude-code)\n").size());
  EXPECT_TRUE(r.err.starts_with("Error: mkdir " + resolved + ".kelpa-")) << r.err;
  EXPECT_TRUE(r.err.ends_with(": no such file or directory\n")) << r.err;
}

TEST_F(SkillInstall, JsonErrorForm) {
  ProcessResult r = run({"skill", "install", "--scope", "nowhere", "-o", "json"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"Invalid install flags.\"\n  }\n}\n");
  ProcessResult selection = run({"-o", "json", "skill", "install"});
  EXPECT_EQ(selection.out, "kelpa: scope-selection-required\n");
  EXPECT_NE(selection.err.find("\"message\": \"Agent selection failed.\""), std::string::npos);
}

TEST_F(SkillInstall, TheGroupAloneShowsItsHelp) {
  ProcessResult r = run({"skill"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("Manage bundled Agent Skill\n\nUsage:\n  telvio skill [command]\n")) << r.out;
  ProcessResult root = run({"--help"});
  const size_t additional = root.out.find("\nAdditional Commands:\n");
  ASSERT_NE(additional, std::string::npos);
  EXPECT_NE(root.out.find("\n  skill             Manage bundled Agent Skill\n", additional), std::string::npos);
}

TEST_F(SkillInstall, NullDeviceInputIsInteractiveAndEndsAtOnce) {
  // Nothing detected: the scope defaults, all hosts are offered, the empty answer cancels.
  ProcessResult r = run({"skill", "install"}, "", "</dev/null");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(std::string(kScopePrompt) + "Select agents:\n  1. AdaL (adal)\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("  72. Zenflow (zenflow)\n" + std::string(kAgentsQuestion))) << r.out;
  EXPECT_EQ(r.err, "");

  // One host detected: the plan, then the confirmation declines.
  fs::create_directories(home(".claude"));
  ProcessResult declined = run({"skill", "install", "--scope", "user"}, "", "</dev/null");
  EXPECT_EQ(declined.exit_code, 0);
  EXPECT_EQ(declined.out, line(home(".claude/skills/telvio"), "claude-code") + "Proceed? [y/N] ");
  EXPECT_TRUE(tree(home(".claude")).empty());
}

TEST_F(SkillInstall, EndlessInputEndsTheRun) {
  ProcessResult r = run({"skill", "install"}, "", "</dev/zero");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kScopePrompt);
  EXPECT_EQ(r.err, "Error: read stdin: line longer than 65536 bytes\n");
}

TEST_F(SkillInstall, PipedAnswersAreNotPrompts) {
  // A pipe is no terminal: without --yes nothing is asked, even when answers are waiting.
  ProcessResult r = run({"skill", "install", "--scope", "user", "--agent", "codex"}, "y\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(home(".agents/skills/telvio"), "codex"));
}

class SkillTerminal : public SkillInstall {
 protected:
  // Nothing may have been written anywhere.
  void expectNothingWritten() const {
    for (const auto& e : fs::recursive_directory_iterator(home())) {
      EXPECT_NE(e.path().filename(), "skills") << e.path();
    }
    EXPECT_TRUE(tree(cwd()).empty());
  }
};

TEST_F(SkillTerminal, ScopeAgentsAndConfirmation) {
  fs::create_directories(home(".claude"));
  fs::create_directories(home(".cursor"));
  TerminalRun run({"skill", "install"}, env(), cwd());
  ASSERT_TRUE(run.AwaitOut(kScopePrompt)) << run.Out();
  run.Type("everywhere\n");
  ASSERT_TRUE(run.AwaitOut("Invalid scope selection.\n" + std::string(kScopePrompt))) << run.Out();
  run.Type("p\n");
  ASSERT_TRUE(run.AwaitOut(kAgentsQuestion)) << run.Out();
  // Sorted by their first project directory: .agents/skills before .claude/skills.
  EXPECT_NE(run.Out().find("Select agents:\n  1. Cursor (cursor)\n  2. Claude Code (claude-code)\n"),
            std::string::npos);
  run.Type("3\n");
  ASSERT_TRUE(run.AwaitOut("Invalid agent selection.\n")) << run.Out();
  run.Type("cursor, 2\n");
  ASSERT_TRUE(run.AwaitOut("Proceed? [y/N] ")) << run.Out();
  run.Type("yes\n");
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_TRUE(run.Out().ends_with(line(cwd(".agents/skills/telvio"), "cursor") +
                                  line(cwd(".claude/skills/telvio"), "claude-code") + "Proceed? [y/N] "))
      << run.Out();
  EXPECT_EQ(run.Err(), "");
  expectInstalled(cwd(".agents/skills/telvio"));
  expectInstalled(cwd(".claude/skills/telvio"));
  EXPECT_TRUE(run.ModeRestored());
}

TEST_F(SkillTerminal, EndOfInputAtEachPrompt) {
  fs::create_directories(home(".claude"));
  TerminalRun run({"skill", "install"}, env(), cwd());
  ASSERT_TRUE(run.AwaitOut(kScopePrompt));
  run.Type("\x04");  // Ctrl-D: the scope takes its default
  ASSERT_TRUE(run.AwaitOut("Proceed? [y/N] ")) << run.Out();
  run.Type("\x04");  // and the confirmation declines
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(),
            std::string(kScopePrompt) + line(home(".claude/skills/telvio"), "claude-code") + "Proceed? [y/N] ");
  expectNothingWritten();
}

TEST_F(SkillTerminal, InterruptAtAPromptWritesNothing) {
  fs::create_directories(home(".claude"));
  TerminalRun run({"skill", "install", "--scope", "user"}, env(), cwd());
  ASSERT_TRUE(run.AwaitOut("Proceed? [y/N] "));
  run.Type("ye");
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 128 + SIGINT);
  EXPECT_TRUE(run.ModeRestored());
  expectNothingWritten();
}

TEST_F(SkillTerminal, AClosedTerminalWritesNothing) {
  fs::create_directories(home(".claude"));
  fs::create_directories(home(".cursor"));
  TerminalRun run({"skill", "install", "--scope", "user"}, env(), cwd());
  ASSERT_TRUE(run.AwaitOut(kAgentsQuestion));
  run.HangUp();
  // The kernel reports the hang-up as the end of input, or as an input/output error when the
  // read was already waiting: the prompt cancels, or the run ends with the read error.
  const int code = run.Wait();
  if (code == 0) {
    EXPECT_EQ(run.Err(), "");
  } else {
    EXPECT_EQ(code, 1);
    EXPECT_EQ(run.Err(), "Error: read stdin: input/output error\n");
  }
  expectNothingWritten();
}

}  // namespace
}  // namespace quarn::testing
