#include "runtime/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>

namespace quarn::runtime {
namespace {

TEST(TerminalProgress, RewritesOneLineAndErasesIt) {
  std::ostringstream out;
  TerminalProgress progress(out);
  progress.Clear();
  EXPECT_EQ(out.str(), "") << "nothing to clear yet";
  progress.Show("fetching page 1");
  progress.Show("fetching page 2, 50 items so far");
  progress.Clear();
  progress.Clear();
  EXPECT_EQ(out.str(), "\rfetching page 1\x1b[K\rfetching page 2, 50 items so far\x1b[K\r\x1b[K");
}

TEST(ProgressLine, ClearsWhenTheScopeEnds) {
  std::ostringstream out;
  TerminalProgress sink(out);
  {
    ProgressLine line(&sink);
    line.Show("waiting");
  }
  EXPECT_EQ(out.str(), "\rwaiting\x1b[K\r\x1b[K");
  ProgressLine none(nullptr);
  none.Show("ignored");
}

// A pseudo-terminal's secondary side, closed on destruction; -1 when none can be opened.
struct Pty {
  int primary = -1;
  int secondary = -1;
  Pty() {
    primary = posix_openpt(O_RDWR | O_NOCTTY);
    if (primary < 0 || grantpt(primary) != 0 || unlockpt(primary) != 0) return;
    secondary = open(ptsname(primary), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (secondary >= 0) close(secondary);
    if (primary >= 0) close(primary);
  }
};

TEST(NewTerminalProgress, OnlyForATerminalWithoutDebug) {
  std::ostringstream out;
  Pty pty;
  ASSERT_GE(pty.secondary, 0) << "no pseudo-terminal available";
  EXPECT_NE(NewTerminalProgress(pty.secondary, out, false), nullptr);
  EXPECT_EQ(NewTerminalProgress(pty.secondary, out, true), nullptr);

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_EQ(NewTerminalProgress(pipe_fds[1], out, false), nullptr);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_EQ(out.str(), "");
}

TEST(ChooseProgress, InjectedSinkUnlessDebug) {
  std::ostringstream out;
  TerminalProgress injected(out);
  std::unique_ptr<ProgressSink> owned;
  EXPECT_EQ(ChooseProgress(&injected, false, &out, -1, owned), &injected);
  EXPECT_EQ(ChooseProgress(&injected, true, &out, -1, owned), nullptr);
  EXPECT_EQ(owned, nullptr);
}

TEST(ChooseProgress, OwnSinkOnlyWhenTheStreamIsKnownToBeATerminal) {
  Pty pty;
  ASSERT_GE(pty.secondary, 0) << "no pseudo-terminal available";
  std::ostringstream out;
  std::unique_ptr<ProgressSink> owned;
  // A caller's own stream (an in-process run) never gets a line, whatever the process's
  // standard error is.
  EXPECT_EQ(ChooseProgress(nullptr, false, &out, -1, owned), nullptr);
  EXPECT_EQ(ChooseProgress(nullptr, false, nullptr, pty.secondary, owned), nullptr);
  EXPECT_NE(ChooseProgress(nullptr, false, &out, pty.secondary, owned), nullptr);
  EXPECT_NE(owned, nullptr);
}

}  // namespace
}  // namespace quarn::runtime
