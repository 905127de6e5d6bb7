// Choosing the scope and the hosts: explicit, detected, all, asked for, or refused.
#include "kelpa/selection.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fixtures.h"
#include "support/result_assert.h"

namespace kelpa {
namespace {

using quarn::base::Input;

struct ScopeRun {
  ScopeChoice choice;
  std::string out;
};

ScopeRun scopeFor(const std::string& scope, bool scope_explicit, bool prompting, const std::string& default_scope,
                  bool yes, bool terminal, const std::string& answers = "") {
  std::istringstream s(answers);
  std::ostringstream out;
  Input in = Input::ForStream(s);
  auto r = resolveWorkflowScope(in, out, scope, scope_explicit, prompting, default_scope, yes, terminal);
  EXPECT_TRUE(r);
  return {*r, out.str()};
}

TEST(WorkflowScopeTest, ExplicitDefaultPromptOrRefusal) {
  EXPECT_EQ(scopeFor("project", true, true, "", false, false).choice.scope, "project");
  EXPECT_EQ(scopeFor("", true, true, "project", false, false).choice.scope, "project");
  EXPECT_EQ(scopeFor("", false, false, "", false, false).choice.scope, "user");
  EXPECT_EQ(scopeFor("user", false, true, "project", true, false).choice.scope, "project");
  EXPECT_EQ(scopeFor("user", false, true, "", true, true).choice.scope, "user");

  ScopeRun asked = scopeFor("user", false, true, "", false, true, "p\n");
  EXPECT_EQ(asked.choice.scope, "project");
  EXPECT_TRUE(asked.out.starts_with("Select install scope:\n"));

  ScopeRun refused = scopeFor("user", false, true, "", false, false);
  EXPECT_EQ(refused.choice.scope, "");
  ASSERT_TRUE(refused.choice.failed);
  EXPECT_EQ(*refused.choice.failed,
            (InstallSelection{.action = "error", .errors = {{.reason = "scope-selection-required"}}}));
  EXPECT_EQ(refused.out, "");
}

class SelectionTest : public ::testing::Test {
 protected:
  InstallSelection select(const std::string& mode, std::vector<std::string> ids, bool yes, bool terminal,
                          const std::string& current = "", const std::string& scope = "user") {
    auto s = ResolveInstallSelection(at_.Home(), at_.Cwd(), hosts_file_, scope, mode, ids, yes, terminal, current);
    EXPECT_OK(s);
    return *s;
  }
  void detectable(std::initializer_list<const char*> dirs) {
    for (const char* d : dirs) fixtures::Places::MakeDir(at_.Home(d));
  }
  fixtures::Places at_;
  std::string hosts_file_;
};

using Ids = std::vector<std::string>;

TEST_F(SelectionTest, AutomaticWithoutTerminalOrYesIsRefusedEvenWithHostsFound) {
  detectable({".codex"});
  InstallSelection s = select("auto", {}, false, false);
  EXPECT_EQ(s.action, "error");
  EXPECT_EQ(s.errors, (std::vector<ReportError>{{.reason = "agent-selection-required"}}));
  EXPECT_EQ(s.detected, Ids{"codex"});
  EXPECT_FALSE(s.confirm);
}

TEST_F(SelectionTest, YesTakesWhatWasDetected) {
  EXPECT_EQ(select("", {}, true, true).errors, (std::vector<ReportError>{{.reason = "no-detected-hosts"}}));
  detectable({".codex", ".claude"});
  InstallSelection s = select("auto", {}, true, true);
  EXPECT_EQ(s, (InstallSelection{
                   .action = "install", .host_ids = {"codex", "claude-code"}, .detected = {"codex", "claude-code"}}));
}

TEST_F(SelectionTest, OnATerminalOneHostIsConfirmedSeveralAreOffered) {
  EXPECT_EQ(select("auto", {}, false, true).choices.size(), 72u);
  detectable({".claude"});
  EXPECT_EQ(select("auto", {}, false, true),
            (InstallSelection{
                .action = "install", .host_ids = {"claude-code"}, .detected = {"claude-code"}, .confirm = true}));
  detectable({".cursor"});
  EXPECT_EQ(select("auto", {}, false, true), (InstallSelection{.action = "select-agents",
                                                               .choices = {"claude-code", "cursor"},
                                                               .detected = {"claude-code", "cursor"},
                                                               .confirm = true}));
}

TEST_F(SelectionTest, StarAndExplicitIds) {
  InstallSelection all = select("*", {}, false, true);
  EXPECT_EQ(all.host_ids.size(), 72u);
  EXPECT_TRUE(all.confirm);
  EXPECT_FALSE(select("*", {}, true, true).confirm);
  EXPECT_EQ(select("explicit", {"roo-code", "codex", "roo"}, false, false),
            (InstallSelection{.action = "install", .host_ids = {"roo", "codex"}}));
  EXPECT_EQ(select("explicit", {"codex", "nope", "Codex"}, true, false),
            (InstallSelection{.action = "error",
                              .errors = {{.agent = "nope", .reason = "unknown-host"},
                                         {.agent = "Codex", .reason = "unknown-host"}}}));
}

TEST_F(SelectionTest, TheCurrentAgentAndTheUniversalHost) {
  EXPECT_EQ(select("auto", {}, false, true, "roo-code"),
            (InstallSelection{.action = "install", .host_ids = {"roo", "universal"}, .confirm = true}));
  EXPECT_EQ(select("", {}, true, false, "universal"),
            (InstallSelection{.action = "install", .host_ids = {"universal"}}));
  EXPECT_EQ(
      select("auto", {}, false, true, "nope"),
      (InstallSelection{
          .action = "error", .host_ids = {"universal"}, .errors = {{.agent = "nope", .reason = "unknown-host"}}}));
  // Named agents take precedence over the current one.
  EXPECT_EQ(select("explicit", {"codex"}, true, false, "roo").host_ids, Ids{"codex"});
}

TEST_F(SelectionTest, ARegistryWithoutUniversalAddsNothing) {
  hosts_file_ = at_.Cwd("hosts.json");
  fixtures::Places::Write(hosts_file_, R"({"hosts":[{"id":"solo","detect":["~/.solo"]}]})");
  EXPECT_EQ(select("", {}, false, false, "solo").host_ids, Ids{"solo"});
  hosts_file_ = at_.Cwd("missing.json");
  EXPECT_FALSE(ResolveInstallSelection(at_.Home(), at_.Cwd(), hosts_file_, "user", "*", {}, true, false, ""));
}

}  // namespace
}  // namespace kelpa
