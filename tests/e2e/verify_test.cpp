// `telvio __quarn verify` as a user runs it: the whole report, and nothing left behind in the
// temporary directory, the home directory or the configuration directory.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace quarn::testing {
namespace {

class VerifyE2E : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(config_.Join("hosts.yml"), kHosts); }

  std::vector<std::string> env() const {
    return {"TMPDIR=" + tmp_.Path(), "HOME=" + home_.Path(), "TELVIO_CONFIG_DIR=" + config_.Path()};
  }

  void expectNothingLeftBehind() {
    EXPECT_TRUE(std::filesystem::is_empty(tmp_.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(home_.Path()));
    EXPECT_EQ(ReadFile(config_.Join("hosts.yml")), kHosts);
  }

  static constexpr const char* kHosts = "telvio.example.com:\n  auth_type: bearer\n  oauth_token: stored-token\n";
  TempDir tmp_, home_, config_;
};

TEST_F(VerifyE2E, EveryCheckPassesOnThisBuild) {
  const ProcessResult r = RunProcess({TelvioBinary(), "__quarn", "verify"}, "", env());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.err, "");
  const nlohmann::json report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report["version"], 1);
  EXPECT_EQ(report["ok"], true);
  const nlohmann::json& checks = report["checks"];
  ASSERT_EQ(checks.size(), 219u);
  EXPECT_EQ(checks[0]["name"], "root_help");
  EXPECT_EQ(checks[4]["name"], "commands_show:alerts get-alerts");
  EXPECT_EQ(checks[217]["name"], "auth_status_unauthenticated");
  EXPECT_EQ(checks[218]["name"], "skill_install");
  for (const auto& c : checks) EXPECT_EQ(c["ok"], true) << c;
  expectNothingLeftBehind();

  const ProcessResult json = RunProcess({TelvioBinary(), "__quarn", "verify", "--json"}, "", env());
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.out, r.out);
  expectNothingLeftBehind();
}

TEST_F(VerifyE2E, AReportLostToAFullDeviceIsAnError) {
  const ProcessResult r =
      RunProcess({"sh", "-c", "exec \"$0\" __quarn verify >/dev/full", TelvioBinary()}, "", env());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: write output: no space left on device\n");
  expectNothingLeftBehind();
}

}  // namespace
}  // namespace quarn::testing
