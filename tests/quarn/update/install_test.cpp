#include "quarn/update/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/dir_listing.h"
#include "support/temp_dir.h"

namespace quarn::update {
namespace {

using testing::FilesIn;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(exe_, "old");
    ::chmod(exe_.c_str(), 0751);
    WriteFile(new_, "new");
    ::chmod(new_.c_str(), 0600);
  }
  TempDir bin_;
  TempDir tmp_;
  std::string exe_ = bin_.Join("telvio");
  std::string new_ = tmp_.Join("quarn-update-bin-x");
};

TEST_F(InstallTest, ReplacesTheFileKeepingItsPermissions) {
  ASSERT_TRUE(ReplaceExecutableAt(exe_, new_));
  EXPECT_EQ(ReadFile(exe_), "new");
  EXPECT_EQ(modeOf(exe_), 0751u);
  EXPECT_EQ(FilesIn(bin_.Path()), std::vector<std::string>{"telvio"});
  EXPECT_EQ(ReadFile(new_), "new");  // the caller's to remove
}

TEST_F(InstallTest, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkKept) {
  TempDir links;
  const std::string link = links.Join("telvio");
  ASSERT_EQ(::symlink(exe_.c_str(), link.c_str()), 0);
  ASSERT_TRUE(ReplaceExecutableAt(link, new_));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), exe_);
  EXPECT_EQ(ReadFile(exe_), "new");
  EXPECT_EQ(FilesIn(links.Path()), std::vector<std::string>{"telvio"});
}

TEST_F(InstallTest, AFailedRenameLeavesTheOldFileAndNoStagedCopy) {
  // A directory in the executable's place: the copy is staged, and the rename refused.
  const std::string dir = bin_.Join("tool");
  std::filesystem::create_directory(dir);
  WriteFile(dir + "/inside", "kept");
  auto st = ReplaceExecutableAt(dir, new_);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "replace " + dir + ": is a directory");
  EXPECT_EQ(ReadFile(dir + "/inside"), "kept");
  EXPECT_EQ(FilesIn(bin_.Path()), (std::vector<std::string>{"telvio", "tool"}));
}

TEST_F(InstallTest, FailuresBeforeTheRenameNameTheirFile) {
  struct Case {
    std::string exe;
    std::string payload;
    std::string want;
  };
  const Case cases[] = {
      {bin_.Join("missing"), new_, "stat " + bin_.Join("missing") + ": no such file or directory"},
      {exe_, tmp_.Join("gone"), "open " + tmp_.Join("gone") + ": no such file or directory"},
  };
  for (const Case& c : cases) {
    auto st = ReplaceExecutableAt(c.exe, c.payload);
    ASSERT_FALSE(st) << c.want;
    EXPECT_EQ(st.error().Message(), c.want);
    EXPECT_EQ(ReadFile(exe_), "old");
    EXPECT_EQ(FilesIn(bin_.Path()), std::vector<std::string>{"telvio"});
  }
}

TEST_F(InstallTest, APayloadThatCannotBeReadRemovesTheStagedCopy) {
  // A directory opens for reading, and its first read fails once the copy is staged.
  auto st = ReplaceExecutableAt(exe_, tmp_.Path());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Message(), "read " + tmp_.Path() + ": is a directory");
  EXPECT_EQ(ReadFile(exe_), "old");
  EXPECT_EQ(FilesIn(bin_.Path()), std::vector<std::string>{"telvio"});
}

TEST(ReplaceExecutableSlotTest, DefaultsToTheRunningExecutable) {
  EXPECT_NE(ReplaceExecutableSlot().target<base::Status (*)(const std::string&)>(), nullptr);
  EXPECT_EQ(*ReplaceExecutableSlot().target<base::Status (*)(const std::string&)>(), &replaceExecutable);
}

}  // namespace
}  // namespace quarn::update
