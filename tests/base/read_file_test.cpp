#include "base/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/os_error.h"

namespace quarn::base {
namespace {

TEST(ReadFileTest, WholeFileOrTheReasonInLowerCase) {
  char dir[] = "/tmp/read-file-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/f";
  std::string big(100000, 'x');
  std::ofstream(path) << big;
  EXPECT_EQ(ReadFile(path).value(), big);
  EXPECT_EQ(ReadFile(std::string(dir) + "/none").error().Message(),
            "open " + std::string(dir) + "/none: no such file or directory");
  EXPECT_EQ(ReadFile(dir).error().Message(), "read " + std::string(dir) + ": is a directory");
  unlink(path.c_str());
  rmdir(dir);
}

TEST(OSErrorTest, OperationPathAndReason) {
  EXPECT_EQ(OSError("mkdir", "/x", EACCES).Message(), "mkdir /x: permission denied");
  EXPECT_EQ(ErrnoText(EIO), "input/output error");
}

}  // namespace
}  // namespace quarn::base
