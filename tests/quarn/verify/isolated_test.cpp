// The in-process checks of verify: `auth status` on an empty configuration and `skill install`
// into an empty home, and that both put the process back as it was on every path.
#include "quarn/verify/isolated.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "quarn/verify/verify_tree.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::verify {
namespace {

using testing::AppRoot;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestManifest;

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

TEST(VerifySkillName, KeepsLettersAndDigitsAndJoinsSeparators) {
  const std::pair<const char*, const char*> cases[] = {
      {" My_CLI ", "my-cli"}, {"a-$-b", "a-b"}, {"--x--", "x"},       {"!!!", "cli"},
      {"telvio", "telvio"},   {"a . _ b", "a-b"}, {"v2.Tool", "v2-tool"}, {"", "cli"},
      {"a\tb", "ab"},         {"é-x", "x"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(skillName(in), want) << in;
}

// A process whose state the checks must leave as they found it: its own temporary directory
// (watched for leftovers), a home, and a configuration directory holding a real credential.
class VerifyIsolated : public ::testing::Test {
 protected:
  TempDir tmp_, home_, config_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
  ScopedEnv home_var_{"HOME", home_.Path()};
  ScopedEnv config_var_{"TELVIO_CONFIG_DIR", config_.Path()};
  void SetUp() override {
    testing::WriteFile(config_.Join("hosts.yml"), "telvio.example.com:\n  auth_type: bearer\n  oauth_token: t0ken\n");
  }
};

TEST_F(VerifyIsolated, AuthStatusRunsAgainstAFreshConfigurationAndPutsEverythingBack) {
  auto manifest = TestManifest();
  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(manifest, AppRoot)), "");
  EXPECT_EQ(env("TELVIO_CONFIG_DIR"), config_.Path());
  EXPECT_TRUE(entries(tmp_.Path()).empty());
  EXPECT_EQ(testing::ReadFile(config_.Join("hosts.yml")).substr(0, 19), "telvio.example.com:");
}

TEST_F(VerifyIsolated, AuthStatusLeavesAnUnsetVariableUnset) {
  ScopedEnv unset("TELVIO_CONFIG_DIR", std::nullopt);
  auto manifest = TestManifest();
  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(manifest, AppRoot)), "");
  EXPECT_EQ(env("TELVIO_CONFIG_DIR"), std::nullopt);
}

TEST_F(VerifyIsolated, AuthStatusUsesTheManifestsOwnVariable) {
  ScopedEnv other("OTHER_CFG", config_.Path());
  auto manifest = TestManifest("cli:\n  name: telvio\n  config_dir_env: OTHER_CFG\n");
  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(manifest, AppRoot)), "");
  EXPECT_EQ(env("OTHER_CFG"), config_.Path());
}

TEST_F(VerifyIsolated, AuthStatusFailuresAreTheChecksErrorsAndLeaveNothingBehind) {
  auto bad_variable = TestManifest("cli:\n  name: telvio\n  config_dir_env: BAD=NAME\n");
  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(bad_variable, AppRoot)),
            R"(set environment variable "BAD=NAME": invalid argument)");
  EXPECT_TRUE(entries(tmp_.Path()).empty());

  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(nullptr, AppRoot)), "manifest is nil");

  ScopedEnv no_tmp("TMPDIR", tmp_.Join("missing"));
  EXPECT_EQ(testing::ErrorText(verifyAuthStatusUnauthenticated(TestManifest(), AppRoot)),
            "create temporary directory in " + tmp_.Join("missing") + ": no such file or directory");
  EXPECT_EQ(env("TELVIO_CONFIG_DIR"), config_.Path());
}

// A root with a stand-in `skill install` that sees its raw arguments, HOME and streams.
struct SkillTree {
  explicit SkillTree(std::function<base::Status(cli::Command&, const std::vector<std::string>&)> run) {
    root = NewApp(TestManifest());
    root->SetArgs({"__quarn", "verify"});
    root->SetOut(&out);
    root->SetErr(&err);
    cli::Command& skill = root->AddCommand(std::make_unique<cli::Command>("skill", "Manage bundled Agent Skill"));
    auto install = std::make_unique<cli::Command>("install", "Install bundled Agent Skill");
    install->disable_flag_parsing = true;
    install->run = std::move(run);
    skill.AddCommand(std::move(install));
  }
  std::ostringstream out, err;
  std::unique_ptr<cli::Command> root;
};

// Writes the named files into ~/.agents/skills/<dir>, as the installer would.
auto installing(std::string dir, std::vector<std::string> files) {
  return [dir, files](cli::Command& cmd, const std::vector<std::string>&) -> base::Status {
    const std::string target = std::string(std::getenv("HOME")) + "/.agents/skills/" + dir;
    std::filesystem::create_directories(target);
    for (const std::string& f : files) testing::WriteFile(target + "/" + f, "x");
    cmd.Out() << "Installed.\n";
    cmd.Err() << "note\n";
    return {};
  };
}

TEST_F(VerifyIsolated, SkillInstallRunsTheRootIntoAFreshHome) {
  std::vector<std::string> seen_args;
  std::string seen_home;
  SkillTree tree([&](cli::Command& cmd, const std::vector<std::string>& args) {
    seen_args = args;
    seen_home = std::getenv("HOME");
    return installing("telvio", {"SKILL.md", ".kelpa.json"})(cmd, args);
  });
  EXPECT_EQ(testing::ErrorText(verifySkillInstall(*tree.root, "telvio")), "");
  EXPECT_EQ(seen_args, (std::vector<std::string>{"--scope", "user", "--agent", "codex", "--yes"}));
  EXPECT_TRUE(seen_home.starts_with(tmp_.Join("telvio-skill-verify-"))) << seen_home;

  EXPECT_EQ(env("HOME"), home_.Path());
  EXPECT_TRUE(entries(tmp_.Path()).empty());
  EXPECT_TRUE(entries(home_.Path()).empty());
  EXPECT_EQ(&tree.root->Out(), &tree.out);
  EXPECT_EQ(&tree.root->Err(), &tree.err);
  EXPECT_EQ(tree.root->Args(), (std::vector<std::string>{"__quarn", "verify"}));
  EXPECT_EQ(tree.out.str(), "");
  EXPECT_EQ(tree.err.str(), "");
}

TEST_F(VerifyIsolated, SkillInstallFailuresNameWhatWentWrong) {
  struct Case {
    const char* name;
    std::function<base::Status(cli::Command&, const std::vector<std::string>&)> run;
    std::string want;
  };
  const Case cases[] = {
      {"install fails",
       [](cli::Command&, const std::vector<std::string>&) -> base::Status { return base::Fail("Installation failed."); },
       "skill install: Installation failed."},
      {"skill of another name", installing("other", {"SKILL.md", ".kelpa.json"}),
       "skill install missing SKILL.md: ~/.agents/skills/telvio/SKILL.md: no such file or directory"},
      {"no ownership file", installing("telvio", {"SKILL.md"}),
       "skill install missing .kelpa.json: ~/.agents/skills/telvio/.kelpa.json: no such file or directory"},
  };
  for (const Case& c : cases) {
    SkillTree tree(c.run);
    EXPECT_EQ(testing::ErrorText(verifySkillInstall(*tree.root, "telvio")), c.want) << c.name;
    EXPECT_EQ(env("HOME"), home_.Path()) << c.name;
    EXPECT_TRUE(entries(tmp_.Path()).empty()) << c.name;
    EXPECT_EQ(tree.root->Args(), (std::vector<std::string>{"__quarn", "verify"})) << c.name;
    EXPECT_EQ(&tree.root->Out(), &tree.out) << c.name;
  }
}

TEST_F(VerifyIsolated, SkillInstallWithoutTheCommandOrATemporaryDirectory) {
  auto root = NewApp(TestManifest());
  EXPECT_EQ(testing::ErrorText(verifySkillInstall(*root, "telvio")), "missing skill install command");

  SkillTree tree(installing("telvio", {"SKILL.md", ".kelpa.json"}));
  ScopedEnv no_tmp("TMPDIR", tmp_.Join("missing"));
  EXPECT_EQ(testing::ErrorText(verifySkillInstall(*tree.root, "telvio")),
            "create temporary directory in " + tmp_.Join("missing") + ": no such file or directory");
  EXPECT_EQ(testing::ErrorText(verifySkillInstall(*tree.root, "a/b")),
            R"(create temporary directory: name "a/b-skill-verify-" holds a path separator)");
}

TEST_F(VerifyIsolated, SkillInstallLeavesAnUnsetHomeUnset) {
  ScopedEnv unset("HOME", std::nullopt);
  SkillTree tree(installing("my-tool", {"SKILL.md", ".kelpa.json"}));
  EXPECT_EQ(testing::ErrorText(verifySkillInstall(*tree.root, "My Tool")), "");
  EXPECT_EQ(env("HOME"), std::nullopt);
  EXPECT_TRUE(entries(tmp_.Path()).empty());
}

}  // namespace
}  // namespace quarn::verify
