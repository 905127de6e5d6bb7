#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "base/sys/read_all.h"
#include "base/sys/unique_fd.h"
#include "base/sys/write_all.h"

namespace quarn::base {
namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_end.Reset(fds[0]);
    write_end.Reset(fds[1]);
  }
  UniqueFd read_end;
  UniqueFd write_end;
};

TEST(WriteAllTest, EveryByteThenReadAllToTheEnd) {
  Pipe p;
  ASSERT_EQ(WriteAll(p.write_end.Get(), "hello, pipe"), 0);
  p.write_end.Reset();
  std::string data = ">";
  ASSERT_EQ(ReadAll(p.read_end.Get(), data), 0);
  EXPECT_EQ(data, ">hello, pipe");
}

TEST(WriteAllTest, TheErrnoOfTheFailedWrite) { EXPECT_EQ(WriteAll(-1, "x"), EBADF); }

TEST(ReadAllTest, StopsOncePastTheLimit) {
  Pipe p;
  ASSERT_EQ(WriteAll(p.write_end.Get(), "0123456789"), 0);
  std::string data;
  ASSERT_EQ(ReadAll(p.read_end.Get(), data, 4), 0);
  EXPECT_GT(data.size(), 4U);
  EXPECT_EQ(ReadAll(-1, data), EBADF);
}

TEST(ReadPiecesTest, UntilTheSinkHasEnough) {
  Pipe p;
  ASSERT_EQ(WriteAll(p.write_end.Get(), "piece"), 0);
  int calls = 0;
  EXPECT_EQ(ReadPieces(p.read_end.Get(),
                       [&](std::string_view piece) {
                         EXPECT_EQ(piece, "piece");
                         return ++calls > 1;
                       }),
            0);
  EXPECT_EQ(calls, 1);
}

TEST(UniqueFdTest, ClosesOnceAndReleasesUnclosed) {
  Pipe p;
  const int fd = p.read_end.Get();
  UniqueFd moved(std::move(p.read_end));
  EXPECT_FALSE(p.read_end.Valid());
  EXPECT_EQ(moved.Get(), fd);
  const int raw = moved.Release();
  EXPECT_FALSE(moved.Valid());
  EXPECT_EQ(::close(raw), 0);
}

}  // namespace
}  // namespace quarn::base
