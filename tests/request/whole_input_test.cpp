#include "request/whole_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <istream>
#include <sstream>
#include <streambuf>

#include "support/temp_dir.h"

namespace quarn::request {
namespace {

// A source that never ends, as /dev/zero or a pipe nobody closes.
class EndlessBuf : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(block_, block_, block_ + sizeof block_);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  char block_[1 << 16] = {};
};

TEST(ReadWholeFile, ARegularFileTooLargeIsRefusedUnread) {
  testing::TempDir dir;
  const std::string path = dir.Join("sparse.json");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxWholeInput) + 1), 0);  // a hole: no disk, no time
  ::close(fd);
  auto r = ReadWholeFile(path);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "read " + path + ": larger than 1 GiB");

  testing::WriteFile(path, "{}");
  EXPECT_EQ(ReadWholeFile(path).value_or("?"), "{}");
}

TEST(ReadWholeStream, AnEndlessSourceStopsAtTheLimit) {
  const std::pair<std::size_t, std::string> cases[] = {
      {std::size_t{3} << 20, "read stdin: larger than 3 MiB"},
      {100000, "read stdin: larger than 100000 bytes"},
  };
  for (const auto& [limit, message] : cases) {
    EndlessBuf buf;
    std::istream in(&buf);
    auto r = ReadWholeStream(in, "stdin", limit);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), message);
  }
}

TEST(ReadWholeStream, ASourceWithinTheLimitIsReadWhole) {
  std::istringstream in(std::string(70000, 'x'));
  EXPECT_EQ(ReadWholeStream(in, "stdin", 70000).value_or("?").size(), 70000u);
}

}  // namespace
}  // namespace quarn::request
