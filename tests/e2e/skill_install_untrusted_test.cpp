// What a cloned tree can put in the installer's way: a metadata file that is a pipe, a device
// or a link to a claim from elsewhere, skills directories that lead out of the home, and an
// old copy that cannot be removed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "skill_install_fixture.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

// A run that would read without end or wait forever is killed instead of holding up the
// suite; a passing run takes milliseconds.
class UntrustedTree : public SkillInstall {
 protected:
  UntrustedTree() { launcher_ = {"timeout", "-s", "KILL", "20"}; }

  const std::string dir_of_skill_ = home(".claude/skills/telvio");
  const std::vector<std::string> install_ = {"skill", "install", "--scope", "user", "--agent", "claude-code", "--yes"};

  // The directory holds the user's file and a metadata file made by `make`: a conflict, and
  // nothing is touched.
  void expectUnmanaged(const std::function<void(const std::string& metadata)>& make) {
    fs::create_directories(dir_of_skill_);
    WriteFile(dir_of_skill_ + "/notes.md", "mine");
    make(dir_of_skill_ + "/.kelpa.json");
    const auto before = tree(home());
    ProcessResult r = run(install_);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, "  ! telvio -> " + dir_of_skill_ + " (claude-code): unmanaged\n");
    EXPECT_EQ(r.err, "Error: Installation has conflicts.\n");
    EXPECT_EQ(tree(home()), before);
    EXPECT_EQ(ReadFile(dir_of_skill_ + "/notes.md"), "mine");
  }
};

TEST_F(UntrustedTree, AMetadataPipeIsUnmanaged) {
  expectUnmanaged([](const std::string& metadata) { ASSERT_EQ(mkfifo(metadata.c_str(), 0644), 0); });
}

TEST_F(UntrustedTree, MetadataLinkedToAnEndlessDeviceIsUnmanaged) {
#ifdef TELVIO_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, so no bound "
                  "on the address space leaves the program room to start";
#endif
  // Bounded memory too: reading the device would fill the machine's before the time ran out.
  launcher_.insert(launcher_.end(), {"prlimit", "--as=" + std::to_string(256 << 20), "--"});
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    fs::remove_all(home(".claude"));
    expectUnmanaged([&](const std::string& metadata) { fs::create_symlink(device, metadata); });
  }
}

TEST_F(UntrustedTree, MetadataLinkedToAClaimElsewhereIsUnmanaged) {
  WriteFile(cwd("claim.json"), R"({"schemaVersion":1,"appId":"telvio","skillName":"telvio","hash":"sha256:0"})");
  expectUnmanaged([&](const std::string& metadata) { fs::create_symlink(cwd("claim.json"), metadata); });
}

TEST_F(UntrustedTree, ASkillsDirectoryLeadingOutOfTheHome) {
  const std::string outside = cwd("outside");
  fs::create_directories(home(".claude"));
  fs::create_directory_symlink(outside, home(".claude/skills"));
  const std::string conflict = "  ! telvio -> " + outside +
                               "/telvio (claude-code): symlink-outside-scope: " + home(".claude/skills") + " -> " +
                               outside + "\n";
  // Neither a fresh install nor a replacement happens without --force.
  for (const bool theirs : {false, true}) {
    SCOPED_TRACE(theirs ? "a directory of theirs" : "nothing there");
    fs::remove_all(outside);
    fs::create_directories(outside + (theirs ? "/telvio" : ""));
    if (theirs) WriteFile(outside + "/telvio/notes.md", "theirs");
    ProcessResult refused = run(install_);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, conflict);
    EXPECT_EQ(refused.err, "Error: Installation has conflicts.\n");
    const std::vector<std::string> theirs_only = {"telvio", "telvio/notes.md"};
    EXPECT_EQ(tree(outside), theirs ? theirs_only : std::vector<std::string>{});
  }
  std::vector<std::string> forced = install_;
  forced.push_back("--force");
  ProcessResult r = run(forced);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(outside + "/telvio", "claude-code"));
  expectInstalled(outside + "/telvio");
  EXPECT_TRUE(fs::is_symlink(home(".claude/skills")));
}

TEST_F(UntrustedTree, AnOldCopyThatCannotBeRemovedIsLeftWithAWarning) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root removes entries from a read-only directory; the installer's own tests fail the "
                    "removal through its disk instead";
  }
  ASSERT_EQ(run(install_).exit_code, 0);
  // As an earlier version would have left it, with a directory whose entries cannot be removed.
  WriteFile(dir_of_skill_ + "/.kelpa.json",
            R"({"schemaVersion":1,"appId":"telvio","skillName":"telvio","hash":"sha256:0"})");
  ASSERT_EQ(chmod((dir_of_skill_ + "/references").c_str(), 0555), 0);
  ProcessResult r = run(install_);
  std::string backup;
  for (const auto& e : fs::directory_iterator(home(".claude/skills"))) {
    if (e.path().filename() != "telvio") backup = e.path();
  }
  if (!backup.empty()) chmod((backup + "/references").c_str(), 0755);  // so the temporary directory can go
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, line(dir_of_skill_, "claude-code"));
  expectInstalled(dir_of_skill_);
  ASSERT_TRUE(backup.starts_with(dir_of_skill_ + ".kelpa-") && backup.ends_with("-backup")) << backup;
  EXPECT_EQ(r.err, "Warning: telvio is installed at " + dir_of_skill_ +
                       ", but its old copy could not be removed (remove " + backup +
                       ": permission denied) and is left at " + backup + "; you may delete it.\n");
}

}  // namespace
}  // namespace quarn::testing
