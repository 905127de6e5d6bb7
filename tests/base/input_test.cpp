// The shared line reader of a command's standard input.
#include "base/input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

namespace quarn::base {
namespace {

TEST(Input, LinesArriveOneByOneFromOneBuffer) {
  std::istringstream s("first\nsecond\r\nlast");
  Input in = Input::ForStream(s);
  EXPECT_FALSE(in.IsTerminal());
  EXPECT_EQ(in.Descriptor(), -1);
  EXPECT_EQ(in.ReadLine().value(), "first\n");
  EXPECT_EQ(in.ReadLine().value(), "second\r\n");
  EXPECT_EQ(in.ReadLine().value(), "last");
  EXPECT_EQ(in.ReadLine().value(), "");
  EXPECT_EQ(in.ReadLine().value(), "");
}

TEST(Input, ReadAllTakesWhatIsLeft) {
  std::istringstream s("line\nrest 1\nrest 2\n");
  Input in = Input::ForStream(s);
  EXPECT_EQ(in.ReadLine().value(), "line\n");
  EXPECT_EQ(in.ReadAll().value(), "rest 1\nrest 2\n");
  EXPECT_EQ(in.ReadAll().value(), "");
  EXPECT_EQ(in.ReadByte().value(), Input::kEnd);
}

TEST(Input, APipeDeliveringEverythingAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string data = "host.example\nalice\npw\n";
  ASSERT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  close(fds[1]);
  Input in = Input::ForDescriptor(fds[0]);
  EXPECT_FALSE(in.IsTerminal());
  EXPECT_EQ(in.ReadLine().value(), "host.example\n");
  EXPECT_EQ(in.ReadByte().value(), 'a');
  EXPECT_EQ(in.ReadLine().value(), "lice\n");
  EXPECT_EQ(in.ReadLine().value(), "pw\n");
  EXPECT_EQ(in.ReadLine().value(), "");
  close(fds[0]);
}

TEST(Input, ALineLongerThanTheLimitIsAnError) {
  std::istringstream s("12345\n123456\n");
  Input in = Input::ForStream(s);
  EXPECT_EQ(in.ReadLine(5).value(), "12345\n");
  EXPECT_EQ(in.ReadLine(5).error().Message(), "read stdin: line longer than 5 bytes");

  int fd = open("/dev/zero", O_RDONLY);
  ASSERT_GE(fd, 0);
  Input zeros = Input::ForDescriptor(fd);
  EXPECT_EQ(zeros.ReadLine(100000).error().Message(), "read stdin: line longer than 100000 bytes");
  close(fd);
}

TEST(Input, AReadErrorIsReported) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Input in = Input::ForDescriptor(fds[1]);  // the write end cannot be read
  auto line = in.ReadLine();
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error().Message(), "read stdin: bad file descriptor");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace quarn::base
