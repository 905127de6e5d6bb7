// Whole runs of the installer: what they print, write, refuse and leave alone.
#include "kelpa/install.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "fixtures.h"
#include "kelpa/bundle_normalize.h"
#include "kelpa/bundle_read.h"
#include "kelpa/metadata.h"
#include "kelpa/outcome.h"
#include "kelpa/skill_check.h"
#include "support/result_assert.h"

namespace kelpa {
namespace {

namespace fs = std::filesystem;

struct RunOutcome {
  InstallResult result;
  std::string out;
  std::string err;
  std::string headline;  // the error the command would end with, "" for none
};

class InstallTest : public ::testing::Test {
 protected:
  InstallOptions options(std::vector<std::string> agents, const std::string& scope = "user") {
    InstallOptions o;
    o.home = at_.Home();
    o.cwd = at_.Cwd();
    o.app_id = "telvio";
    o.bundle = FilesBundle(skill_);
    o.scope = scope;
    o.scope_explicit = true;
    o.prompt_scope = true;
    o.agent = AgentSelectorFromFlags(agents).first;
    o.yes = true;
    return o;
  }
  RunOutcome run(InstallOptions o, const std::string& answers = "") {
    std::istringstream in(answers);
    std::ostringstream out, err;
    o.in = &in;
    o.out = &out;
    o.err = &err;
    auto r = RunBundledSkillInstall(std::move(o));
    if (!r) {
      ADD_FAILURE() << r.error().Message();
      return {};
    }
    auto headline = InstallWorkflowError(*r);
    return {*r, out.str(), err.str(), quarn::testing::ErrorText(headline)};
  }
  std::string summary(const std::string& dir, const std::string& host) const {
    return "  - demo -> " + dir + " (" + host + ")\n";
  }
  // Every entry below a directory, as paths relative to it.
  static std::vector<std::string> tree(const std::string& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir));
    std::sort(out.begin(), out.end());
    return out;
  }

  fixtures::Places at_;
  std::vector<SkillFile> skill_ = fixtures::DemoSkill();
  const std::string claude_ = at_.Home(".claude/skills/demo");
};

TEST_F(InstallTest, FirstInstallThenNothingToDo) {
  RunOutcome first = run(options({"claude-code"}));
  EXPECT_EQ(first.out, summary(claude_, "claude-code"));
  EXPECT_EQ(first.headline, "");
  EXPECT_EQ(first.result.result.installed.size(), 1u);
  EXPECT_EQ(tree(at_.Home(".claude/skills")),
            (std::vector<std::string>{"demo", "demo/.kelpa.json", "demo/SKILL.md", "demo/references",
                                      "demo/references/guide.md"}));
  EXPECT_EQ(fixtures::Places::Read(claude_ + "/SKILL.md"), fixtures::SkillText("demo"));

  // The recorded hash is the hash of what was installed.
  MetadataRead meta = readMetadata(claude_);
  ASSERT_TRUE(meta.parsed);
  EXPECT_EQ(meta.metadata.app_id, "telvio");
  EXPECT_EQ(meta.metadata.skill_name, "demo");
  EXPECT_EQ(meta.metadata.source, "bundled");
  auto installed = normalizeSkillFiles(readDirectoryBundleFiles(claude_).value()).value();
  EXPECT_EQ(meta.metadata.hash, contentHash(installed).value());

  RunOutcome again = run(options({"claude-code"}));
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.headline, "");
  EXPECT_EQ(again.result.result.unchanged.size(), 1u);
  EXPECT_EQ(again.result.result.unchanged[0].reason, "unchanged");
}

TEST_F(InstallTest, AChangedBundleReplacesOurCopy) {
  run(options({"claude-code"}));
  skill_ = fixtures::DemoSkill("demo", "changed\n");
  RunOutcome update = run(options({"claude-code"}));
  EXPECT_EQ(update.out, summary(claude_, "claude-code"));
  EXPECT_EQ(update.result.result.updated.size(), 1u);
  EXPECT_EQ(fixtures::Places::Read(claude_ + "/references/guide.md"), "changed\n");
  EXPECT_EQ(tree(at_.Home(".claude/skills")).front(), "demo");
  EXPECT_EQ(fs::directory_iterator(at_.Home(".claude/skills"))->path().filename(), "demo");
  EXPECT_EQ(std::distance(fs::directory_iterator(at_.Home(".claude/skills")), fs::directory_iterator()), 1);
}

TEST_F(InstallTest, DirectoriesThatAreNotOursAreConflicts) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"no metadata", [](const std::string& d) { fixtures::Places::Write(d + "/SKILL.md", "mine"); }, "unmanaged"},
      {"unreadable metadata", [](const std::string& d) { fixtures::Places::Write(d + "/.kelpa.json", "{"); },
       "unmanaged"},
      {"a file", [](const std::string& d) { fixtures::Places::Write(d, "mine"); }, "unmanaged"},
      {"metadata that is a link to a claim elsewhere",
       [this](const std::string& d) {
         fixtures::Places::Write(d + "/notes.md", "mine");
         fixtures::Places::Write(at_.Cwd("claim.json"), R"({"appId":"telvio","hash":"sha256:0"})");
         fs::create_symlink(at_.Cwd("claim.json"), d + "/.kelpa.json");
       },
       "unmanaged"},
      {"metadata too large to be ours",
       [](const std::string& d) {
         fixtures::Places::Write(d + "/.kelpa.json",
                                 R"({"appId":"telvio","hash":"sha256:0"})" + std::string(kMetadataSizeLimit, ' '));
       },
       "unmanaged"},
      {"another owner",
       [this](const std::string& d) {
         fixtures::Places::MakeDir(d);
         auto files = normalizeSkillFiles(skill_).value();
         fixtures::Places::Write(d + "/.kelpa.json",
                                 R"({"appId":"other","hash":")" + contentHash(files).value() + R"("})");
       },
       "owner-mismatch"},
      {"a link to elsewhere",
       [this](const std::string& d) {
         fixtures::Places::MakeDir(at_.Cwd("elsewhere"));
         fixtures::Places::MakeDir(fs::path(d).parent_path());
         fs::create_directory_symlink(at_.Cwd("elsewhere"), d);
       },
       "symlink"},
      {"a dangling link",
       [](const std::string& d) {
         fixtures::Places::MakeDir(fs::path(d).parent_path());
         fs::create_symlink("/nonexistent/kelpa", d);
       },
       "symlink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(at_.Home(".claude"));
    fs::remove_all(at_.Cwd("elsewhere"));
    c.make(claude_);
    const std::vector<std::string> before = tree(at_.Home(".claude"));
    RunOutcome refused = run(options({"claude-code"}));
    EXPECT_EQ(refused.out, "  ! demo -> " + claude_ + " (claude-code): " + c.reason + "\n");
    EXPECT_EQ(refused.headline, "Installation has conflicts.");
    ASSERT_EQ(refused.result.result.conflicts.size(), 1u);
    EXPECT_EQ(refused.result.result.conflicts[0].reason, c.reason);
    EXPECT_EQ(tree(at_.Home(".claude")), before);
    EXPECT_TRUE(tree(at_.Cwd("elsewhere")).empty());

    InstallOptions forced = options({"claude-code"});
    forced.force = true;
    RunOutcome replaced = run(forced);
    EXPECT_EQ(replaced.out, summary(claude_, "claude-code"));
    EXPECT_EQ(replaced.headline, "");
    EXPECT_FALSE(fs::is_symlink(claude_));
    EXPECT_EQ(readMetadata(claude_).metadata.app_id, "telvio");
    // Nothing was written through the link.
    EXPECT_TRUE(tree(at_.Cwd("elsewhere")).empty());
  }
}

TEST_F(InstallTest, LinksOnTheWayToATarget) {
  struct Case {
    std::string name;
    std::function<void()> make;
    Scope scope;
    std::string target;     // where the skill lands
    std::string link;       // the link that leads out of the scope's root, "" for none
    std::string points_to;  // and where it leads
  };
  const std::string outside = at_.Cwd("outside");
  const Case cases[] = {
      {"the skills directory leads out of the home",
       [&] {
         fixtures::Places::Write(outside + "/demo/notes.md", "mine");
         fixtures::Places::MakeDir(at_.Home(".claude"));
         fs::create_directory_symlink(outside, at_.Home(".claude/skills"));
       },
       "user", outside + "/demo", at_.Home(".claude/skills"), outside},
      {"a parent leads out of the home by a relative link",
       [&] {
         fixtures::Places::MakeDir(outside);
         fs::create_directory_symlink("../work/outside", at_.Home(".claude"));
       },
       "user", outside + "/skills/demo", at_.Home(".claude"), outside},
      {"a link to nothing outside the home",
       [&] {
         fixtures::Places::MakeDir(at_.Home(".claude"));
         fs::create_directory_symlink(outside + "/skills", at_.Home(".claude/skills"));
       },
       "user", outside + "/skills/demo", at_.Home(".claude/skills"), outside + "/skills"},
      {"the home is outside the project",
       [&] {
         fixtures::Places::MakeDir(at_.Home("skills"));
         fixtures::Places::MakeDir(at_.Cwd(".claude"));
         fs::create_directory_symlink(at_.Home("skills"), at_.Cwd(".claude/skills"));
       },
       "project", at_.Home("skills/demo"), at_.Cwd(".claude/skills"), at_.Home("skills")},
      {"a link that stays in the home",
       [&] {
         fixtures::Places::MakeDir(at_.Home(".agents/skills"));
         fixtures::Places::MakeDir(at_.Home(".claude"));
         fs::create_directory_symlink(at_.Home(".agents/skills"), at_.Home(".claude/skills"));
       },
       "user", at_.Home(".agents/skills/demo"), "", ""},
      {"out of the home and back in",
       [&] {
         fixtures::Places::MakeDir(at_.Home(".agents/skills"));
         fixtures::Places::MakeDir(outside);
         fs::create_directory_symlink(at_.Home(".agents/skills"), outside + "/skills");
         fs::create_directory_symlink(outside, at_.Home(".claude"));
       },
       "user", at_.Home(".agents/skills/demo"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& dir : {at_.Home(), at_.Cwd()}) {
      fs::remove_all(dir);
      fixtures::Places::MakeDir(dir);
    }
    c.make();
    const std::vector<std::string> before = tree(outside);
    RunOutcome plain = run(options({"claude-code"}, c.scope));
    if (c.link.empty()) {
      EXPECT_EQ(plain.out, summary(c.target, "claude-code"));
      EXPECT_EQ(readMetadata(c.target).metadata.app_id, "telvio");
      continue;
    }
    EXPECT_EQ(plain.out, "  ! demo -> " + c.target + " (claude-code): symlink-outside-scope: " + c.link + " -> " +
                             c.points_to + "\n");
    EXPECT_EQ(plain.headline, "Installation has conflicts.");
    EXPECT_EQ(tree(outside), before);
    EXPECT_FALSE(fs::exists(at_.Home("skills/demo")));

    InstallOptions forced = options({"claude-code"}, c.scope);
    forced.force = true;
    RunOutcome written = run(forced);
    EXPECT_EQ(written.out, summary(c.target, "claude-code"));
    EXPECT_EQ(written.headline, "");
    EXPECT_EQ(readMetadata(c.target).metadata.app_id, "telvio");
    EXPECT_TRUE(fs::is_symlink(c.link));
  }
}

TEST_F(InstallTest, OurCopyBehindALinkOutOfTheHomeIsLeftAloneUnchanged) {
  const std::string outside = at_.Cwd("outside");
  fixtures::Places::MakeDir(outside);
  fixtures::Places::MakeDir(at_.Home(".claude"));
  fs::create_directory_symlink(outside, at_.Home(".claude/skills"));
  InstallOptions forced = options({"claude-code"});
  forced.force = true;
  ASSERT_EQ(run(forced).headline, "");
  RunOutcome again = run(options({"claude-code"}));
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.headline, "");
  ASSERT_EQ(again.result.result.unchanged.size(), 1u);
  EXPECT_EQ(again.result.result.unchanged[0].target.target_dir, outside + "/demo");
}

TEST_F(InstallTest, OneConflictStopsEveryTarget) {
  fixtures::Places::Write(claude_ + "/SKILL.md", "mine");
  RunOutcome refused = run(options({"codex", "claude-code"}));
  EXPECT_EQ(refused.headline, "Installation has conflicts.");
  EXPECT_EQ(refused.result.plan.installed.size(), 1u);
  EXPECT_TRUE(refused.result.result.installed.empty());
  EXPECT_FALSE(fs::exists(at_.Home(".agents")));
}

TEST_F(InstallTest, ALinkToOurOwnIdenticalCopyIsUnchanged) {
  run(options({"codex"}));
  fixtures::Places::MakeDir(at_.Home(".claude/skills"));
  fs::create_directory_symlink(at_.Home(".agents/skills/demo"), claude_);
  RunOutcome again = run(options({"claude-code", "codex"}));
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.headline, "");
  EXPECT_EQ(again.result.result.unchanged.size(), 2u);
  EXPECT_TRUE(fs::is_symlink(claude_));
}

TEST_F(InstallTest, DryRunPrintsThePlanAndWritesNothing) {
  InstallOptions o = options({"claude-code", "codex"});
  o.dry_run = true;
  RunOutcome plan = run(o);
  EXPECT_EQ(plan.out, summary(at_.Home(".agents/skills/demo"), "codex") + summary(claude_, "claude-code"));
  EXPECT_EQ(plan.headline, "");
  EXPECT_TRUE(plan.result.dry_run);
  EXPECT_TRUE(tree(at_.Home()).empty());

  fixtures::Places::Write(claude_ + "/SKILL.md", "mine");
  RunOutcome conflicted = run(o);
  EXPECT_EQ(conflicted.out, summary(at_.Home(".agents/skills/demo"), "codex") + "  ! demo -> " + claude_ +
                                " (claude-code): unmanaged\n");
  EXPECT_EQ(conflicted.headline, "Installation has conflicts.");
  EXPECT_FALSE(fs::exists(at_.Home(".agents")));
}

TEST_F(InstallTest, HostsSharingADirectoryGetOneCopy) {
  RunOutcome shared = run(options({"cline", "codex"}));
  const std::string dir = at_.Home(".agents/skills/demo");
  EXPECT_EQ(shared.out, summary(dir, "cline") + summary(dir, "codex"));
  ASSERT_EQ(shared.result.result.installed.size(), 1u);
  EXPECT_EQ(shared.result.result.installed[0].host_ids, (std::vector<std::string>{"cline", "codex"}));
  EXPECT_EQ(shared.result.result.installed[0].host_id, "");
  EXPECT_TRUE(fs::exists(dir + "/.kelpa.json"));
}

TEST_F(InstallTest, EveryHostInUserScopeFailsAndWritesNothing) {
  RunOutcome all = run(options({"*"}));
  EXPECT_EQ(all.out, "kelpa: unsupported-scope (eve)\nkelpa: unsupported-scope (promptscript)\n");
  EXPECT_EQ(all.headline, "Installation failed.");
  EXPECT_EQ(all.result.result.errors.size(), 2u);
  EXPECT_TRUE(all.result.result.installed.empty());
  EXPECT_TRUE(tree(at_.Home()).empty());

  fixtures::Places::Write(claude_ + "/SKILL.md", "mine");
  EXPECT_EQ(run(options({"*"})).headline, "Installation has conflicts.");
}

TEST_F(InstallTest, BundlesThatAreNotSkills) {
  const std::pair<std::vector<SkillFile>, std::string> cases[] = {
      {{}, "missing-skill-md"},
      {{{"SKILL.md", "no front matter", 0}}, "invalid-frontmatter"},
      {{{"../SKILL.md", "x", 0}}, "invalid-skill-bundle"},
  };
  for (const auto& [files, reason] : cases) {
    skill_ = files;
    RunOutcome r = run(options({"claude-code"}));
    EXPECT_EQ(r.headline, "Installation failed.") << reason;
    EXPECT_EQ(r.result.result.errors, (std::vector<ReportError>{{.reason = reason}}));
    EXPECT_EQ(r.out, "kelpa: " + reason + "\n");
  }
  InstallOptions o = options({"claude-code"});
  o.bundle = SkillBundle();
  EXPECT_EQ(run(o).result.result.errors[0].reason, "invalid-skill-bundle");
}

TEST_F(InstallTest, SelectionFailuresArePrintedOnePerLine) {
  InstallOptions o = options({});
  o.scope_explicit = false;
  o.yes = false;
  RunOutcome no_scope = run(o);
  EXPECT_EQ(no_scope.out, "kelpa: scope-selection-required\n");
  EXPECT_EQ(no_scope.headline, "Agent selection failed.");
  EXPECT_EQ(no_scope.result.scope, "");

  o.scope_explicit = true;
  EXPECT_EQ(run(o).out, "kelpa: agent-selection-required\n");
  RunOutcome unknown = run(options({"nope", "Codex"}));
  EXPECT_EQ(unknown.out, "kelpa: unknown-host\nkelpa: unknown-host\n");
  EXPECT_EQ(unknown.headline, "Agent selection failed.");
  EXPECT_EQ(run(options({})).out, "kelpa: no-detected-hosts\n");
}

TEST_F(InstallTest, OnATerminalTheUserChoosesAndConfirms) {
  fixtures::Places::MakeDir(at_.Home(".claude"));
  fixtures::Places::MakeDir(at_.Home(".cursor"));
  InstallOptions o = options({});
  o.scope_explicit = false;
  o.yes = false;
  o.stdin_tty = true;
  RunOutcome chosen = run(o, "\n2\ny\n");
  EXPECT_EQ(chosen.out,
            "Select install scope:\n  1. user\n  2. project\nScope (user/project) [user]: "
            "Select agents:\n  1. Claude Code (claude-code)\n  2. Cursor (cursor)\n"
            "Agents (numbers, ids, comma-separated, empty cancels): " +
                summary(at_.Home(".cursor/skills/demo"), "cursor") + "Proceed? [y/N] ");
  EXPECT_EQ(chosen.headline, "");
  EXPECT_TRUE(fs::exists(at_.Home(".cursor/skills/demo/SKILL.md")));
}

TEST_F(InstallTest, DecliningOrEndingInputCancelsWithoutWriting) {
  fixtures::Places::MakeDir(at_.Home(".claude"));
  InstallOptions o = options({});
  o.yes = false;
  o.stdin_tty = true;
  for (const char* answers : {"n\n", "", "\n"}) {
    RunOutcome declined = run(o, answers);
    EXPECT_EQ(declined.out, summary(claude_, "claude-code") + "Proceed? [y/N] ");
    EXPECT_TRUE(declined.result.canceled);
    EXPECT_EQ(declined.headline, "");
    EXPECT_FALSE(fs::exists(at_.Home(".claude/skills")));
  }
  fixtures::Places::MakeDir(at_.Home(".cursor"));
  RunOutcome none = run(o, "");
  EXPECT_TRUE(none.result.canceled);
  EXPECT_TRUE(none.out.ends_with("Agents (numbers, ids, comma-separated, empty cancels): "));
}

TEST_F(InstallTest, TheCurrentAgentAndTheUniversalDirectory) {
  InstallOptions o = options({});
  o.current_agent = "claude-code";
  RunOutcome r = run(o);
  EXPECT_EQ(r.out, summary(at_.Home(".agents/skills/demo"), "universal") + summary(claude_, "claude-code"));
}

// A disk that cannot write below one directory.
class FullBelow : public Disk {
 public:
  explicit FullBelow(std::string dir) : dir_(std::move(dir)) {}
  quarn::base::Status WriteFile(const std::string& path, std::string_view data, uint32_t mode) override {
    if (path.starts_with(dir_)) return quarn::base::Fail("write " + path + ": no space left on device");
    return Disk::WriteFile(path, data, mode);
  }

 private:
  std::string dir_;
};

TEST_F(InstallTest, AFailedWriteIsTheRunsError) {
  FullBelow disk(at_.Home(".claude"));
  InstallOptions o = options({"codex", "claude-code"});
  o.disk = &disk;
  std::ostringstream out;
  o.out = &out;
  auto r = RunBundledSkillInstall(o);
  ASSERT_FALSE(r);
  const std::string message = r.error().Message();
  EXPECT_TRUE(message.starts_with("write " + at_.Home(".claude/skills/demo.kelpa-"))) << message;
  EXPECT_TRUE(message.ends_with("/SKILL.md: no space left on device")) << message;
  // The target before it stays written; nothing half-made is left at the failed one.
  EXPECT_TRUE(fs::exists(at_.Home(".agents/skills/demo/.kelpa.json")));
  EXPECT_TRUE(tree(at_.Home(".claude/skills")).empty());
}

// A disk whose removals of old copies fail.
class KeepsBackups : public Disk {
 public:
  quarn::base::Status RemoveAll(const std::string& path) override {
    if (path.ends_with("-backup")) return quarn::base::Fail("remove " + path + ": permission denied");
    return Disk::RemoveAll(path);
  }
};

TEST_F(InstallTest, AnOldCopyThatCannotBeRemovedIsAWarningNotAFailure) {
  run(options({"claude-code"}));
  skill_ = fixtures::DemoSkill("demo", "changed\n");
  KeepsBackups disk;
  InstallOptions o = options({"claude-code"});
  o.disk = &disk;
  RunOutcome update = run(o);
  EXPECT_EQ(update.headline, "");
  EXPECT_EQ(update.out, summary(claude_, "claude-code"));
  EXPECT_EQ(fixtures::Places::Read(claude_ + "/references/guide.md"), "changed\n");
  ASSERT_EQ(update.result.result.left_behind.size(), 1u);
  const LeftBehind& left = update.result.result.left_behind[0];
  EXPECT_EQ(left.target, update.result.result.updated.at(0));
  EXPECT_TRUE(left.old_copy.starts_with(claude_ + ".kelpa-")) << left.old_copy;
  EXPECT_EQ(fixtures::Places::Read(left.old_copy + "/references/guide.md"), "ref\n");
  EXPECT_EQ(update.err, "Warning: demo is installed at " + claude_ +
                            ", but its old copy could not be removed (remove " + left.old_copy +
                            ": permission denied) and is left at " + left.old_copy + "; you may delete it.\n");
}

TEST_F(InstallTest, ARegistryThatCannotBeReadIsTheRunsError) {
  InstallOptions o = options({"codex"});
  o.hosts_file = at_.Cwd("missing.json");
  std::ostringstream out;
  o.out = &out;
  EXPECT_EQ(RunBundledSkillInstall(o).error().Message(), "open " + o.hosts_file + ": no such file or directory");
}

}  // namespace
}  // namespace kelpa
