// Hidden input of the built program on a real pseudo-terminal: echo off, backspace, interrupts.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/current_user_route.h"
#include "support/temp_dir.h"
#include "support/terminal_run.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

class AuthTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeCurrentUser(server_, R"({"status":"success","data":{"id":"u-9","email":"tty-user@example.com"}})");
    server_.Start();
  }
  std::vector<std::string> env() const { return {"TELVIO_CONFIG_DIR=" + dir_.Path()}; }
  TempDir dir_;
  TestServer server_;
};

constexpr const char* kTokenPrompt = "? Paste your authentication token: ";

TEST_F(AuthTerminal, HiddenTokenWithBackspace) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, env());
  ASSERT_TRUE(run.AwaitErr(kTokenPrompt)) << run.Err();
  ASSERT_TRUE(run.AwaitRawMode());
  run.Type(
      "tok-9X\x7f"
      "8\r");
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Err(),
            std::string(kTokenPrompt) + "\n✓ Authenticated as tty-user@example.com\n✓ Logged in to " + server_.URL() + "\n");
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), "Bearer tok-98");
  EXPECT_EQ(run.Echoed(), "");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_NE(ReadFile(dir_.Join("hosts.yml")).find("oauth_token: tok-98"), std::string::npos);
}

TEST_F(AuthTerminal, BasicAsksForThePasswordOnTheTerminal) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL(), "--auth-type", "basic", "--skip-validate"}, env());
  ASSERT_TRUE(run.AwaitErr("? Username: "));
  run.Type("ada\n");
  ASSERT_TRUE(run.AwaitErr("? Paste your Password: ")) << run.Err();
  ASSERT_TRUE(run.AwaitRawMode());
  run.Type("pw\r");
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Err(), "? Username: ? Paste your Password: \n✓ Logged in to " + server_.URL() + "\n");
  EXPECT_EQ(run.Echoed(), "ada\r\n");  // the user name line is echoed, the password is not
  EXPECT_TRUE(run.ModeRestored());
}

TEST_F(AuthTerminal, CtrlCEndsWithInterruptedAndRestoresTheMode) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, env());
  ASSERT_TRUE(run.AwaitErr(kTokenPrompt));
  ASSERT_TRUE(run.AwaitRawMode());
  run.Type("partial\x03");
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(run.Err(), std::string(kTokenPrompt) + "\nError: interrupted\n");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(ReadFile(dir_.Join("hosts.yml")), "");
}

TEST_F(AuthTerminal, SigintDuringRawModeRestoresTheMode) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, env());
  ASSERT_TRUE(run.AwaitErr(kTokenPrompt));
  ASSERT_TRUE(run.AwaitRawMode());
  run.Type("half");
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(run.Err(), std::string(kTokenPrompt) + "\nError: interrupted\n");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_EQ(ReadFile(dir_.Join("hosts.yml")), "");
}

}  // namespace
}  // namespace quarn::testing
