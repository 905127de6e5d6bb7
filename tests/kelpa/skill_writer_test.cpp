// Writing a skill directory: fresh copies and replacements, and every step failing in turn.
#include "kelpa/skill_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "base/os_error.h"
#include "fixtures.h"
#include "kelpa/bundle_normalize.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

using quarn::base::Status;

// The real disk, except that the nth call of one operation fails ("input/output error").
class FailingDisk : public Disk {
 public:
  FailingDisk(std::string op, std::vector<int> failing) : op_(std::move(op)), failing_(std::move(failing)) {}

  Status MakeDirs(const std::string& dir) override {
    return failOr("mkdir", dir, [&] { return Disk::MakeDirs(dir); });
  }
  Status WriteFile(const std::string& path, std::string_view data, uint32_t mode) override {
    return failOr("write", path, [&] { return Disk::WriteFile(path, data, mode); });
  }
  Status Rename(const std::string& from, const std::string& to) override {
    return failOr("rename", from + " " + to, [&] { return Disk::Rename(from, to); });
  }
  Status RemoveAll(const std::string& path) override {
    return failOr("remove", path, [&] { return Disk::RemoveAll(path); });
  }

 private:
  template <class F>
  Status failOr(const std::string& op, const std::string& what, F real) {
    if (op != op_ || std::find(failing_.begin(), failing_.end(), ++count_) == failing_.end()) return real();
    return quarn::base::Fail(quarn::base::OSError(op, what, EIO));
  }
  std::string op_;
  std::vector<int> failing_;
  int count_ = 0;
};

NormalizedFiles files(const std::string& reference) {
  return normalizeSkillFiles(fixtures::DemoSkill("demo", reference)).value();
}

const Metadata kMeta{.app_id = "app", .skill_name = "demo", .hash = "sha256:new"};

class SkillWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::Places::MakeDir(skills_); }
  // What the skills directory holds: each entry, and for the skill its reference file.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(skills_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string reference() const { return fixtures::Places::Read(target_ + "/references/guide.md"); }
  void installOld() {
    Disk disk;
    ASSERT_TRUE(copyManagedSkill(disk, target_, files("old\n"), kMeta, "20250101000000.000000001"));
  }

  fixtures::Places at_;
  std::string skills_ = at_.Home(".claude/skills");
  std::string target_ = skills_ + "/demo";
};

TEST_F(SkillWriterTest, StampIsLocalTimeWithNanoseconds) {
  quarn::testing::ScopedEnv tz("TZ", "UTC");
  tzset();
  std::tm t{};
  t.tm_year = 125;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 7;
  EXPECT_EQ(stagingStamp({timegm(&t), 89}), "20250304050607.000000089");
}

TEST_F(SkillWriterTest, FreshCopyWithModesAndMetadata) {
  Disk disk;
  NormalizedFiles f = normalizeSkillFiles({{"SKILL.md", "s", 0}, {"bin/run", "r", 0755}}).value();
  ASSERT_TRUE(copyManagedSkill(disk, target_, f, kMeta, "1"));
  EXPECT_EQ(listing(), std::vector<std::string>{"demo"});
  struct stat st {};
  ASSERT_EQ(stat((target_ + "/bin/run").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0100, 0100u);
  EXPECT_EQ(readMetadata(target_).metadata.hash, "sha256:new");
}

TEST_F(SkillWriterTest, ReplacementLeavesOnlyTheNewCopy) {
  installOld();
  fixtures::Places::Write(target_ + "/stray.md", "left by the old copy");
  Disk disk;
  ASSERT_TRUE(replaceManagedSkill(disk, target_, files("new\n"), kMeta, "2"));
  EXPECT_EQ(reference(), "new\n");
  EXPECT_FALSE(std::filesystem::exists(target_ + "/stray.md"));
  EXPECT_EQ(listing(), std::vector<std::string>{"demo"});
}

TEST_F(SkillWriterTest, AFailedFreshCopyLeavesNothing) {
  const std::pair<std::string, int> steps[] = {{"mkdir", 1}, {"write", 1}, {"write", 3}, {"rename", 1}};
  for (const auto& [op, nth] : steps) {
    FailingDisk disk(op, {nth});
    auto st = copyManagedSkill(disk, target_, files("new\n"), kMeta, "3");
    ASSERT_FALSE(st) << op << nth;
    EXPECT_NE(st.error().Message().find("input/output error"), std::string::npos);
    EXPECT_TRUE(listing().empty()) << op << nth;
  }
}

TEST_F(SkillWriterTest, AFailedReplacementKeepsTheOldCopy) {
  installOld();
  // Every step before the new copy is in place: staging, each write, moving the old copy aside,
  // moving the new one in (the old copy is then moved back).
  const std::pair<std::string, int> steps[] = {{"mkdir", 1}, {"mkdir", 2},  {"write", 1}, {"write", 2},
                                               {"write", 3}, {"rename", 1}, {"rename", 2}};
  for (const auto& [op, nth] : steps) {
    FailingDisk disk(op, {nth});
    auto st = replaceManagedSkill(disk, target_, files("new\n"), kMeta, "4");
    ASSERT_FALSE(st) << op << nth;
    EXPECT_EQ(reference(), "old\n") << op << nth;
    EXPECT_EQ(listing(), std::vector<std::string>{"demo"}) << op << nth;
  }
}

TEST_F(SkillWriterTest, WhenEvenTheWayBackFailsTheOldCopyWaitsAtTheBackup) {
  installOld();
  FailingDisk disk("rename", {2, 3});
  ASSERT_FALSE(replaceManagedSkill(disk, target_, files("new\n"), kMeta, "5"));
  EXPECT_EQ(listing(), std::vector<std::string>{"demo.kelpa-5-backup"});
  EXPECT_EQ(fixtures::Places::Read(skills_ + "/demo.kelpa-5-backup/references/guide.md"), "old\n");
}

TEST_F(SkillWriterTest, ABackupThatCannotBeRemovedIsLeftBesideTheNewCopy) {
  installOld();
  FailingDisk disk("remove", {2});  // the first removal clears the staging path
  auto left = replaceManagedSkill(disk, target_, files("new\n"), kMeta, "6");
  ASSERT_OK(left);
  ASSERT_TRUE(left->has_value());
  EXPECT_EQ((*left)->path, skills_ + "/demo.kelpa-6-backup");
  EXPECT_EQ((*left)->cause.Message(), "remove " + skills_ + "/demo.kelpa-6-backup: input/output error");
  EXPECT_EQ(reference(), "new\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"demo", "demo.kelpa-6-backup"}));

  Disk real;
  auto clean = replaceManagedSkill(real, target_, files("newer\n"), kMeta, "7");
  ASSERT_TRUE(clean);
  EXPECT_FALSE(clean->has_value());
}

volatile sig_atomic_t interrupted = 0;

// Records, at each rename, whether an interrupt raised during the write got through.
class InterruptingDisk : public Disk {
 public:
  Status WriteFile(const std::string& path, std::string_view data, uint32_t mode) override {
    raise(SIGINT);
    return Disk::WriteFile(path, data, mode);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    seen_during.push_back(static_cast<int>(interrupted));
    return Disk::Rename(from, to);
  }
  std::vector<int> seen_during;
};

TEST_F(SkillWriterTest, AnInterruptWaitsUntilTheDirectoryIsInPlace) {
  installOld();
  struct sigaction record {
  }, old{};
  record.sa_handler = [](int) { interrupted = 1; };
  sigaction(SIGINT, &record, &old);
  InterruptingDisk disk;
  interrupted = 0;
  ASSERT_TRUE(replaceManagedSkill(disk, target_, files("new\n"), kMeta, "8"));
  EXPECT_EQ(disk.seen_during, (std::vector<int>{0, 0}));
  EXPECT_EQ(interrupted, 1);  // delivered once the new copy was in place
  interrupted = 0;
  ASSERT_TRUE(copyManagedSkill(disk, skills_ + "/other", files("new\n"), kMeta, "9"));
  EXPECT_EQ(interrupted, 1);
  sigaction(SIGINT, &old, nullptr);
  EXPECT_EQ(reference(), "new\n");
}

TEST_F(SkillWriterTest, ALeftoverAtTheStagingPathIsClearedFirst) {
  fixtures::Places::Write(skills_ + "/demo.kelpa-7/junk", "x");
  Disk disk;
  ASSERT_TRUE(copyManagedSkill(disk, target_, files("new\n"), kMeta, "7"));
  EXPECT_FALSE(std::filesystem::exists(target_ + "/junk"));
  EXPECT_EQ(listing(), std::vector<std::string>{"demo"});
}

}  // namespace
}  // namespace kelpa
