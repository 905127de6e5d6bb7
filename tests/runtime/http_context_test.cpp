#include "runtime/context.h"

#include <thread>

#include <gtest/gtest.h>

namespace quarn::runtime {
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
  EXPECT_EQ(tighter.Err()->Message(), "context deadline exceeded");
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
  EXPECT_EQ(other.Err()->Message(), "context canceled");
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
}  // namespace quarn::runtime
