// `__quarn verify` as a whole: the report on the platform's own tree, on small broken trees, and
// the command's output and exit code.
#include "quarn/verify/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/json.h"
#include "catalog/catalog_capabilities.h"
#include "cli/fd_output.h"
#include "quarn/verify/contract.h"
#include "quarn/verify/verify_tree.h"
#include "support/run_app.h"
#include "support/temp_dir.h"

namespace quarn::verify {
namespace {

using testing::AddOperation;
using testing::AppRoot;
using testing::Operation;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestManifest;

std::vector<std::string> names(const VerifyReport& report) {
  std::vector<std::string> out;
  for (const VerifyCheck& c : report.checks) out.push_back(c.name);
  return out;
}

std::vector<std::string> failures(const VerifyReport& report) {
  std::vector<std::string> out;
  for (const VerifyCheck& c : report.checks) {
    if (!c.ok) out.push_back(c.name + ": " + c.error);
  }
  return out;
}

// Whatever the checks change in the process comes back: the variables they set, and no
// directory of theirs is left in the temporary directory.
class Verify : public ::testing::Test {
 protected:
  TempDir tmp_, home_, config_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
  ScopedEnv home_var_{"HOME", home_.Path()};
  ScopedEnv config_var_{"TELVIO_CONFIG_DIR", config_.Path()};

  void expectProcessUnchanged() {
    EXPECT_EQ(std::string(std::getenv("HOME")), home_.Path());
    EXPECT_EQ(std::string(std::getenv("TELVIO_CONFIG_DIR")), config_.Path());
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(home_.Path()));
  }
};

TEST_F(Verify, ReportOnThePlatformTree) {
  testing::WriteFile(config_.Join("hosts.yml"), "telvio.example.com:\n  oauth_token: stored-token\n");
  const auto r = testing::RunApp({"__quarn", "verify"});
  const nlohmann::json report = nlohmann::json::parse(r.out);
  const nlohmann::json& checks = report["checks"];
  ASSERT_EQ(checks.size(), 219u) << r.out;
  EXPECT_EQ(report["version"], 1);

  const auto commands = nlohmann::json::parse(testing::RunApp({"commands", "--json"}).out)["commands"];
  std::vector<std::string> want = {"root_help", "commands_schema", "commands_json", "catalog_nonempty"};
  for (const auto& entry : commands) {
    want.push_back("commands_show:" + entry["path"][0].get<std::string>() + " " + entry["path"][1].get<std::string>());
  }
  want.push_back("auth_status_unauthenticated");
  want.push_back("skill_install");
  std::vector<std::string> got;
  for (const auto& c : checks) got.push_back(c["name"]);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got[4], "commands_show:alerts get-alerts");

  // The skill check passes once the tree has `skill install`; until then it is the one failure.
  auto root = NewApp(TestManifest());
  ASSERT_TRUE(generated::MountModules(*root));
  const bool has_skill = findCommand(*root, {"skill", "install"}) != nullptr;
  for (size_t i = 0; i + 1 < checks.size(); ++i) EXPECT_TRUE(checks[i]["ok"].get<bool>()) << checks[i];
  if (has_skill) {
    EXPECT_EQ(checks.back(), nlohmann::json({{"name", "skill_install"}, {"ok", true}}));
  } else {
    EXPECT_EQ(checks.back()["error"], "missing skill install command");
  }
  EXPECT_EQ(report["ok"], has_skill);
  EXPECT_EQ(r.exit_code, has_skill ? 0 : 1);
  EXPECT_EQ(r.err, "");
  expectProcessUnchanged();
}

TEST_F(Verify, JSONFlagPrintsTheSameReport) {
  const auto plain = testing::RunApp({"__quarn", "verify"});
  const auto json = testing::RunApp({"__quarn", "verify", "--json"});
  EXPECT_EQ(plain.out, json.out);
  EXPECT_EQ(plain.exit_code, json.exit_code);
  EXPECT_TRUE(plain.out.starts_with("{\n  \"version\": 1,\n  \"ok\": ")) << plain.out;
  EXPECT_TRUE(plain.out.ends_with("\n    }\n  ]\n}\n"));
}

// A small tree: one operation with a required JSON body and every flag it needs.
std::unique_ptr<cli::Command> smallTree(const std::shared_ptr<const config::Manifest>& manifest) {
  auto root = NewApp(manifest);
  catalog::CatalogCommand entry = Operation("widgets", "create");
  entry.body = catalog::CatalogBody{true, "application/json", "", "", ""};
  AddOperation(*root, "widgets", entry, {"file", "set", "set-str"});
  AddOperation(*root, "widgets", Operation("widgets", "list"), {});
  return root;
}

TEST_F(Verify, SmallTreePassesWithoutOptionalChecks) {
  auto manifest = TestManifest();
  auto root = smallTree(manifest);
  const VerifyReport report = verifyGenerated(*root, manifest, AppRoot);
  EXPECT_EQ(names(report), (std::vector<std::string>{"root_help", "commands_schema", "commands_json",
                                                     "catalog_nonempty", "commands_show:widgets create",
                                                     "commands_show:widgets list", "auth_status_unauthenticated"}));
  EXPECT_TRUE(report.ok) << ::testing::PrintToString(failures(report));
  expectProcessUnchanged();
}

TEST_F(Verify, FailedChecksDoNotStopTheOthers) {
  auto manifest = TestManifest();
  auto root = NewApp(manifest);
  root->RemoveCommand(*root->FindChild("search"));
  catalog::CatalogCommand entry = Operation("widgets", "create");
  entry.body = catalog::CatalogBody{true, "application/json", "", "", ""};
  AddOperation(*root, "widgets", entry, {"file", "set-str"});
  catalog::CatalogCommand listed = Operation("widgets", "list");
  listed.flags.push_back({"limit", "limit", "query", "int64", false, "", {}, "", {}, false, ""});
  AddOperation(*root, "widgets", listed, {});
  catalog::AttachCapability(root.get(), "skill.bundle");

  const VerifyReport report = verifyGenerated(*root, manifest, AppRoot);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(failures(report), (std::vector<std::string>{
                                  "root_help: missing search command",
                                  R"(commands_show:widgets create: "widgets create" required body missing --set flag)",
                                  R"(commands_show:widgets list: "widgets list" catalog requires missing --limit flag)",
                                  "skill_install: missing skill install command",
                              }));
  EXPECT_EQ(report.checks.size(), 8u);
  expectProcessUnchanged();
}

TEST_F(Verify, WorkflowCheckRunsOnlyWithItsCapabilityAndSeesHiddenEntries) {
  auto manifest = TestManifest();
  auto root = smallTree(manifest);
  catalog::AttachCapability(root.get(), "workflow.dsl");
  VerifyReport report = verifyGenerated(*root, manifest, AppRoot);
  ASSERT_EQ(report.checks.back().name, "workflow_contract");
  EXPECT_EQ(report.checks.back().error, "workflow capability is present but no workflow commands are cataloged");

  catalog::CatalogCommand wf = Operation("flows", "triage");
  wf.kind = "workflow";
  wf.hidden = true;
  wf.workflow = catalog::CatalogWorkflow{"quarn.workflow.v1", "list", {{"list", "", {"GET", "/api/v1/alerts", ""}}}};
  AddOperation(*root, "flows", wf, {});
  report = verifyGenerated(*root, manifest, AppRoot);
  EXPECT_EQ(report.checks.back().name, "workflow_contract");
  EXPECT_TRUE(report.ok) << ::testing::PrintToString(failures(report));
  EXPECT_EQ(report.checks.size(), 8u);
}

TEST_F(Verify, WithoutAManifestTheChecksThatNeedItFail) {
  auto root = smallTree(TestManifest());
  const VerifyReport report = verifyGenerated(*root, nullptr, AppRoot);
  EXPECT_EQ(failures(report), (std::vector<std::string>{R"(root_help: root use = "telvio", want "")",
                                                        "auth_status_unauthenticated: manifest is nil"}));
}

TEST(VerifyReport, FailedChecksCarryTheirErrorAndFailTheReport) {
  VerifyReport report;
  report.add("a", {});
  EXPECT_TRUE(report.ok);
  report.add("b", base::Fail("broken <here> & there"));
  report.add("c", {});
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(base::WriteJsonIndented(VerifyReportJson(report)),
            "{\n  \"version\": 1,\n  \"ok\": false,\n  \"checks\": [\n"
            "    {\n      \"name\": \"a\",\n      \"ok\": true\n    },\n"
            "    {\n      \"name\": \"b\",\n      \"ok\": false,\n      \"error\": \"broken \\u003chere\\u003e \\u0026 there\"\n    },\n"
            "    {\n      \"name\": \"c\",\n      \"ok\": true\n    }\n  ]\n}\n");
}

// The program around a tree that fails verification: the report, then a silent exit code 1.
struct BrokenRun {
  std::ostringstream err;
  int Run(std::ostream& out) {
    RunOptions o;
    o.manifest = kEmbeddedManifest;
    o.mount = [](cli::Command& root) -> base::Status {
      root.RemoveCommand(*root.FindChild("search"));
      return {};
    };
    o.args = {"__quarn", "verify"};
    o.out = &out;
    o.err = &err;
    return quarn::Run(o);
  }
};

TEST_F(Verify, AFailedReportExitsOneWithoutAnErrorLine) {
  BrokenRun run;
  std::ostringstream out;
  EXPECT_EQ(run.Run(out), 1);
  EXPECT_EQ(run.err.str(), "");
  const nlohmann::json report = nlohmann::json::parse(out.str());
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["checks"][0], nlohmann::json({{"name", "root_help"}, {"ok", false}, {"error", "missing search command"}}));
  EXPECT_EQ(report["checks"][3]["error"], "visible generated command catalog is empty");
}

TEST_F(Verify, AReportThatCannotBeWrittenIsTheErrorToTell) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  cli::FdOutputBuffer buffer(fd);
  std::ostream out(&buffer);
  BrokenRun run;
  EXPECT_EQ(run.Run(out), 1);
  EXPECT_EQ(run.err.str(), "Error: write output: no space left on device\n");
  ::close(fd);
}

}  // namespace
}  // namespace quarn::verify
