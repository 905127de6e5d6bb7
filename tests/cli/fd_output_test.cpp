#include "cli/fd_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace quarn::cli {
namespace {

// A real file behind a descriptor, read back whole.
class TempFile {
 public:
  TempFile() : file_(std::tmpfile()) {}
  ~TempFile() { std::fclose(file_); }
  [[nodiscard]] int Fd() const { return fileno(file_); }
  [[nodiscard]] std::string Contents() const {
    std::string out(static_cast<size_t>(::lseek(Fd(), 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(Fd(), out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
    return out;
  }

 private:
  std::FILE* file_;
};

TEST(FdOutput, PiecesSmallAndLargeArriveInOrder) {
  TempFile file;
  FdOutputBuffer buffer(file.Fd());
  std::ostream out(&buffer);
  const std::string large(200 * 1024, 'x');
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    out << "line " << i << '\n' << large;
    expected += "line " + std::to_string(i) + "\n" + large;
  }
  out << 'z';
  expected += 'z';
  ASSERT_TRUE(FlushOutput(out));
  EXPECT_EQ(file.Contents(), expected);
}

TEST(FdOutput, AFullDeviceFailsWithItsReason) {
  for (size_t size : {size_t{10}, size_t{1} << 20}) {
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    FdOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    out << std::string(size, 'x') << "more";
    auto st = FlushOutput(out);
    ASSERT_FALSE(st) << size;
    EXPECT_EQ(st.error().Message(), "write output: no space left on device");
    EXPECT_EQ(buffer.Failure(), ENOSPC);
    ::close(fd);
  }
}

TEST(FdOutput, OtherStreamsReportOnlyThatTheyFailed) {
  std::ostringstream fine;
  fine << "ok";
  EXPECT_TRUE(FlushOutput(fine));
  std::ofstream closed;
  closed << "lost";
  auto st = FlushOutput(closed);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "write output failed");
}

}  // namespace
}  // namespace quarn::cli
