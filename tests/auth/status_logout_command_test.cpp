// `auth status` and `auth logout` in-process against real hosts files.
#include <gtest/gtest.h>

#include "config/hosts.h"
#include "harness.h"
#include "support/temp_dir.h"

namespace quarn::auth {
namespace {

using ::quarn::testing::ReadFile;
using ::quarn::testing::ScopedEnv;
using ::quarn::testing::TempDir;
using testing::kSystemManifest;

class StatusLogout : public ::testing::Test {
 protected:
  testing::Outcome run(std::vector<std::string> args) { return testing::Run(kSystemManifest, std::move(args)); }
  void store(const std::string& host, const std::string& token) {
    auto hosts = config::LoadHosts(testing::LoadManifest(kSystemManifest)->cli);
    ASSERT_TRUE(hosts);
    config::HostEntry e;
    e.oauth_token = token;
    hosts->Set(host, e);
    ASSERT_TRUE(hosts->Save());
  }
  static std::string block(const std::string& label, const std::string& masked) {
    return label + "\n  ✓ Logged in as (unknown — run `telvio auth login` to validate)\n  ✓ Auth: bearer\n" +
           "  ✓ Credential: " + masked + "\n";
  }

  TempDir dir_;
  ScopedEnv config_dir_{"TELVIO_CONFIG_DIR", dir_.Path()};
};

TEST_F(StatusLogout, NothingStored) {
  auto status = run({"auth", "status"});
  EXPECT_EQ(status.exit_code, 4);
  EXPECT_EQ(status.err,
            "Error: not logged in to any telvio host; run `telvio auth login` to authenticate: not authenticated\n");
  auto json = run({"auth", "status", "-o", "json"});
  EXPECT_EQ(json.exit_code, 4);
  EXPECT_NE(json.err.find("\"code\": \"not_authenticated\""), std::string::npos) << json.err;

  auto logout = run({"auth", "logout"});
  EXPECT_EQ(logout.exit_code, 1);
  EXPECT_EQ(logout.err, "Error: not logged in to any host\n");
}

TEST_F(StatusLogout, StatusOfAllOrOneHost) {
  store("b.example", "token-bbbbbbbb");
  store("a.example", "short");
  auto all = run({"auth", "status", "extra", "words"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, block("a.example", "****") + block("b.example", "****bbbb"));
  EXPECT_EQ(all.err, "");

  auto one = run({"auth", "status", "--hostname", "https://b.example/"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(one.out, block("https://b.example/", "****bbbb"));

  auto missing = run({"auth", "status", "--hostname", "c.example"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: not logged in to c.example\n");
  EXPECT_EQ(missing.out, "");
}

TEST_F(StatusLogout, LogoutTargets) {
  store("b.example", "t");
  store("a.example", "t");
  auto many = run({"auth", "logout"});
  EXPECT_EQ(many.exit_code, 1);
  EXPECT_EQ(many.err, "Error: multiple hosts configured, specify --hostname (have: a.example, b.example)\n");

  auto unknown = run({"auth", "logout", "--hostname", "c.example"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "Error: not logged in to c.example\n");

  auto named = run({"auth", "logout", "--hostname", "https://a.example/"});
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(named.err, "✓ Logged out of https://a.example/\n");
  EXPECT_EQ(named.out, "");

  auto only = run({"auth", "logout"});
  ASSERT_EQ(only.exit_code, 0) << only.err;
  EXPECT_EQ(only.err, "✓ Logged out of b.example\n");
  // The last logout leaves an empty mapping behind.
  auto hosts = config::LoadHosts(testing::LoadManifest(kSystemManifest)->cli);
  ASSERT_TRUE(hosts);
  EXPECT_TRUE(hosts->Names().empty());
  EXPECT_FALSE(ReadFile(dir_.Join("hosts.yml")).empty());
}

}  // namespace
}  // namespace quarn::auth
