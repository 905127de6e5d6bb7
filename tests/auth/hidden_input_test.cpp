// Hidden input on a real pseudo-terminal: byte handling, no echo, and the mode restored.
#include "auth/hidden_input.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include "auth/secret_input.h"
#include "support/result_assert.h"

namespace quarn::auth {
namespace {

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    if (typist_.joinable()) typist_.join();
    close(master_);
    close(slave_);
  }

  // Waits until the reader has put the terminal into raw mode.
  void awaitRawMode() const {
    for (int i = 0; i < 500; ++i) {
      termios now{};
      if (tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "raw mode never entered";
  }
  // Types `keys` once the terminal is raw, so the line discipline does not edit them first.
  void typeWhenRaw(std::string keys) {
    typist_ = std::thread([this, keys] {
      awaitRawMode();
      [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
    });
  }
  termios modeNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  bool masterHasOutput() const {
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, 50) > 0;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  std::thread typist_;
};

TEST_F(Pty, ByteHandling) {
  struct Case {
    const char* name;
    std::string keys;
    std::string want;  // "!" + message: an error
  };
  const Case cases[] = {
      {"carriage return ends", "s3cret\r", "s3cret"},
      {"line feed ends", "s3cret\n", "s3cret"},
      {"delete drops one byte",
       "abx\x7f"
       "c\r",
       "abc"},
      {"backspace drops one byte", "ab\bc\r", "ac"},
      {"erasing past the start is harmless", "\b\x7fx\r", "x"},
      {"one byte, not one character", "z\xC3\xA9\x7f\r", "z\xC3"},
      {"trimmed", "  padded \t\r", "padded"},
      {"ctrl-c", "abc\x03", "!interrupted"},
      {"ctrl-d", "abc\x04", "!interrupted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Input in = base::Input::ForDescriptor(slave_);
    ASSERT_TRUE(in.IsTerminal());
    typeWhenRaw(c.keys);
    auto got = readPasswordRobust(in);
    typist_.join();
    if (c.want.starts_with("!")) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Message(), c.want.substr(1));
    } else {
      ASSERT_OK(got);
      EXPECT_EQ(*got, c.want);
    }
    EXPECT_TRUE(sameMode(modeNow(), before_));
    EXPECT_FALSE(masterHasOutput()) << "input was echoed";
  }
}

TEST_F(Pty, TypedAheadInputStaysForTheNextPrompt) {
  base::Input in = base::Input::ForDescriptor(slave_);
  typeWhenRaw("secret\rnext answer\n");
  EXPECT_EQ(readPasswordRobust(in).value(), "secret");
  typist_.join();
  EXPECT_EQ(in.ReadLine().value(), "next answer\n");
}

TEST_F(Pty, SigintRestoresTheModeAndReportsInterrupted) {
  struct sigaction old_action {};
  sigaction(SIGINT, nullptr, &old_action);
  base::Input in = base::Input::ForDescriptor(slave_);
  typist_ = std::thread([this] {
    awaitRawMode();
    kill(getpid(), SIGINT);
  });
  auto got = readPasswordRobust(in);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), "interrupted");
  EXPECT_TRUE(sameMode(modeNow(), before_));
  struct sigaction now_action {};
  sigaction(SIGINT, nullptr, &now_action);
  EXPECT_EQ(now_action.sa_handler, old_action.sa_handler);
}

TEST_F(Pty, PromptAndLineFeedGoToTheErrorStream) {
  base::Input in = base::Input::ForDescriptor(slave_);
  std::ostringstream err;
  typeWhenRaw("k-123\r");
  EXPECT_EQ(readSecret(in, err, "API key", false).value(), "k-123");
  EXPECT_EQ(err.str(), "? Paste your API key: \n");
  typist_.join();

  std::ostringstream err2;
  typeWhenRaw("\x03");
  EXPECT_FALSE(readToken(in, err2, false));
  EXPECT_EQ(err2.str(), "? Paste your authentication token: \n");
}

TEST(HiddenInput, WithoutATerminalOneLineIsRead) {
  std::istringstream s("  line one \nline two\n");
  base::Input in = base::Input::ForStream(s);
  EXPECT_EQ(readPasswordRobust(in).value(), "line one");
}

}  // namespace
}  // namespace quarn::auth
