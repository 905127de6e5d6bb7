#include "http/context.h"

#include <thread>

#include <gtest/gtest.h>

namespace quarn::http {
namespace {

using namespace std::chrono_literals;

TEST(Context, BackgroundNeverEnds) {
  auto ctx = Context::Background();
  EXPECT_FALSE(ctx.Deadline());
  EXPECT_FALSE(ctx.Remaining());
  EXPECT_FALSE(ctx.Err());
}

TEST(Context, DeadlinesOnlyTighten) {
  auto parent = Context::Background().WithTimeout(50ms);
  auto looser = parent.WithTimeout(1h);
  EXPECT_EQ(looser.Deadline(), parent.Deadline());
  auto tighter = parent.WithTimeout(1ms);
  EXPECT_LT(*tighter.Deadline(), *parent.Deadline());
  std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(tighter.Err());
  EXPECT_TRUE(tighter.Err()->Is(ErrDeadlineExceeded()));
  EXPECT_EQ(tighter.Remaining(), 0ns);
  EXPECT_EQ(tighter.Err()->Message(), "timed out after 1ms");
  EXPECT_EQ(looser.Timeout(), 50ms) << "the span that set the deadline";
}

TEST(Context, DeadlineErrorsNameTheTimeoutThatSetThem) {
  const auto now = Context::Clock::now();
  struct Case {
    Context ctx;
    std::string message;
  };
  const Case cases[] = {
      {Context::Background().WithTimeout(30s), "timed out after 30s"},
      {Context::Background().WithTimeout(1500ms), "timed out after 1.5s"},
      {Context::Background().WithDeadline(now + 30s), "timed out"},
      {Context::Background().WithTimeout(1h).WithDeadline(now + 1s), "timed out"},
      {Context::Background().WithDeadline(now + 1s).WithTimeout(2s), "timed out"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ctx.DeadlineError().Message(), c.message);
    EXPECT_TRUE(c.ctx.DeadlineError().Is(ErrDeadlineExceeded())) << c.message;
  }
}

TEST(Context, CancellationReachesChildrenNotParents) {
  auto [parent, cancel_parent] = Context::Background().WithCancel();
  auto [child, cancel_child] = parent.WithCancel();
  auto grandchild = child.WithTimeout(1h);
  cancel_child();
  EXPECT_FALSE(parent.Cancelled());
  EXPECT_TRUE(grandchild.Cancelled());
  auto [other, unused] = parent.WithCancel();
  cancel_parent();
  EXPECT_TRUE(other.Cancelled());
  ASSERT_TRUE(other.Err());
  EXPECT_EQ(other.Err()->Message(), "canceled");
}

TEST(Context, SleepEndsEarlyWithTheContext) {
  auto start = std::chrono::steady_clock::now();
  auto st = SleepContext(Context::Background().WithTimeout(30ms), 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Is(ErrDeadlineExceeded()));
  EXPECT_TRUE(SleepContext(Context::Background(), 1ms));
}

}  // namespace
}  // namespace quarn::http
