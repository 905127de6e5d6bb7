#include "base/sys/temp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/read_file.h"
#include "base/sys/temp_dir.h"
#include "support/result_assert.h"

namespace quarn::base {
namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST(TempFileTest, GoneUnlessKept) {
  std::string path;
  {
    auto file = TempFile::Create(SystemTempDir(), "temp-file-test-");
    ASSERT_OK(file);
    path = file->Path();
    ASSERT_OK(file->Write("staged"));
    ASSERT_OK(file->Close());
    EXPECT_EQ(ReadFile(path).value(), "staged");
  }
  EXPECT_FALSE(exists(path));
  {
    auto file = TempFile::Create(SystemTempDir() + "/", "temp-file-test-");
    ASSERT_OK(file);
    path = file->Path();
    EXPECT_EQ(path.find("//"), std::string::npos);
    file->Keep();
  }
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(::unlink(path.c_str()), 0);
}

TEST(TempFileTest, AnEmptyDirectoryIsTheWorkingOneAndNamedSo) {
  EXPECT_EQ(TempFile::Create("/nonexistent-dir", "x-").error().Message(),
            "create temporary file in /nonexistent-dir: no such file or directory");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(SystemTempDir().c_str()), 0);
  {
    auto file = TempFile::Create("", "temp-file-test-");
    ASSERT_OK(file);
    EXPECT_TRUE(file->Path().starts_with("temp-file-test-"));
  }
  EXPECT_EQ(::chdir(cwd), 0);
}

}  // namespace
}  // namespace quarn::base
