// Hidden input of the built program on a real pseudo-terminal: echo off, backspace, interrupts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

extern char** environ;

namespace quarn::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The program with its standard input on a pseudo-terminal and its outputs on pipes.
class TerminalRun {
 public:
  TerminalRun(std::vector<std::string> args, const std::string& config_dir) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    tcgetattr(slave_, &before_);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    args.insert(args.begin(), TelvioBinary());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back("TELVIO_CONFIG_DIR=" + config_dir);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
      dup2(slave_, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(master_);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~TerminalRun() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, out_, err_}) close(fd);
  }

  // Reads standard error until it contains `text`; false after five seconds.
  bool AwaitErr(const std::string& text) {
    auto end = steady_clock::now() + milliseconds(5000);
    while (err_text_.find(text) == std::string::npos) {
      if (steady_clock::now() > end) return false;
      pollfd p{err_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buf[4096];
        ssize_t n = read(err_, buf, sizeof buf);
        if (n <= 0) return false;
        err_text_.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  // Waits until the program has put the terminal into raw mode.
  bool AwaitRawMode() const {
    auto end = steady_clock::now() + milliseconds(5000);
    while (steady_clock::now() < end) {
      termios t{};
      if (tcgetattr(slave_, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0) return true;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
  }
  void Type(const std::string& keys) const { [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size()); }
  void Signal(int sig) const { kill(pid_, sig); }

  // Waits for the exit and collects the rest of both outputs.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    drain(out_, out_text_);
    drain(err_, err_text_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  [[nodiscard]] const std::string& Out() const { return out_text_; }
  [[nodiscard]] const std::string& Err() const { return err_text_; }
  // Whether the terminal is back in the mode it had before the program ran.
  [[nodiscard]] bool ModeRestored() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t.c_iflag == before_.c_iflag && t.c_oflag == before_.c_oflag && t.c_lflag == before_.c_lflag &&
           t.c_cflag == before_.c_cflag && std::memcmp(t.c_cc, before_.c_cc, sizeof t.c_cc) == 0;
  }
  // Whatever the terminal echoed back.
  [[nodiscard]] std::string Echoed() const {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  static void drain(int fd, std::string& sink) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) sink.append(buf, static_cast<size_t>(n));
  }
  int master_ = -1, slave_ = -1, out_ = -1, err_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  termios before_{};
  std::string out_text_, err_text_;
};

class AuthTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/api/v2/dashboards", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"tty-user"})", "application/json");
    });
    server_.Start();
  }
  TempDir dir_;
  TestServer server_;
};

constexpr const char* kTokenPrompt = "? Paste your authentication token: ";

TEST_F(AuthTerminal, HiddenTokenWithBackspace) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, dir_.Path());
  ASSERT_TRUE(run.AwaitErr(kTokenPrompt)) << run.Err();
  ASSERT_TRUE(run.AwaitRawMode());
  run.Type(
      "tok-9X\x7f"
      "8\r");
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Err(),
            std::string(kTokenPrompt) + "\n✓ Authenticated as tty-user\n✓ Logged in to " + server_.URL() + "\n");
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), "Bearer tok-98");
  EXPECT_EQ(run.Echoed(), "");
  EXPECT_TRUE(run.ModeRestored());
  EXPECT_NE(ReadFile(dir_.Join("hosts.yml")).find("oauth_token: tok-98"), std::string::npos);
}

TEST_F(AuthTerminal, BasicAsksForThePasswordOnTheTerminal) {
  TerminalRun run({"auth", "login", "--hostname", server_.URL(), "--auth-type", "basic", "--skip-validate"},
                  dir_.Path());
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
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, dir_.Path());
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
  TerminalRun run({"auth", "login", "--hostname", server_.URL()}, dir_.Path());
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
