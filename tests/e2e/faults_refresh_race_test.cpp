// A login and a token refresh in separate processes, both saving the one hosts file at the same
// moment: the lock beside the file serialises them, so neither loses the other's entry.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

constexpr int kRounds = 50;

// The program built with OAuth login and refresh, beside telvio.
std::string oauthBinary() {
  return (std::filesystem::path(TelvioBinary()).parent_path() / "telvio_oauth").string();
}

class RefreshRace : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every refresh hands out the next token, again due for refresh (it expires within the minute).
    server_.Routes().Post("/oauth/refresh", [this](const httplib::Request&, httplib::Response& res) {
      const int n = ++refreshes_;
      res.set_content(R"({"access_token":"at-)" + std::to_string(n) + R"(","refresh_token":"rt-)" +
                          std::to_string(n) + R"(","expires_in":1})",
                      "application/json");
    });
    server_.Routes().Get("/api/v1/alerts", [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.get_header_value("Authorization").starts_with("Bearer at-") ? 200 : 401;
      res.set_content("{}", "application/json");
    });
    server_.Start();
    host_ = server_.URL();
    WriteFile(dir_.Join("hosts.yml"), host_ +
                                          ":\n  auth_type: bearer\n  oauth_token: expired\n"
                                          "  oauth_refresh_token: rt-0\n  oauth_expires_at: 1\n");
  }

  ProcessResult run(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), oauthBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
  }

  TempDir dir_;
  TestServer server_;
  std::string host_;
  std::atomic<int> refreshes_ = 0;
};

TEST_F(RefreshRace, ALoginAndATokenRefreshLoseNoEntry) {
  for (int i = 0; i < kRounds; ++i) {
    const std::string host = "h" + std::to_string(i) + ".example";
    ProcessResult refresh;
    std::thread refresher([&] { refresh = run({"alerts", "get-alerts", "-o", "raw"}); });
    ProcessResult login = run({"auth", "login", "--hostname", host, "--with-token", "--skip-validate"}, "t" + host);
    refresher.join();
    ASSERT_EQ(refresh.exit_code, 0) << "round " << i << ": " << refresh.err;
    ASSERT_EQ(login.exit_code, 0) << "round " << i << ": " << login.err;

    const std::string file = ReadFile(dir_.Join("hosts.yml"));
    for (int j = 0; j <= i; ++j) {
      ASSERT_NE(file.find("h" + std::to_string(j) + ".example:\n  oauth_token: th" + std::to_string(j) + ".example\n"),
                std::string::npos)
          << "round " << i << " lost the login of round " << j << ":\n"
          << file;
    }
    ASSERT_NE(file.find("  oauth_token: at-" + std::to_string(i + 1) + "\n  oauth_refresh_token: rt-" +
                        std::to_string(i + 1) + "\n"),
              std::string::npos)
        << "round " << i << " lost the refreshed token:\n"
        << file;
  }
  EXPECT_EQ(refreshes_, kRounds);
}

}  // namespace
}  // namespace quarn::testing
