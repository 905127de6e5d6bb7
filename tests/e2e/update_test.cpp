// `update` as a user runs it: a build whose manifest has an update block (telvio_updatable,
// version 1.2.0, assets named telvio_<version>_<os>_<arch>.tar.gz) against a local release
// server, replacing a copy of itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/archive_builder.h"
#include "support/dir_listing.h"
#include "support/process.h"
#include "support/raw_server.h"
#include "support/release_server.h"
#include "support/temp_dir.h"

namespace quarn::testing {
namespace {

namespace fs = std::filesystem;

std::string updatableBinary() { return fs::path(TelvioBinary()).parent_path().string() + "/telvio_updatable"; }

std::string assetName(const std::string& version) {
#if defined(__linux__) && defined(__x86_64__)
  return "telvio_" + version + "_linux_amd64.tar.gz";
#elif defined(__linux__) && defined(__aarch64__)
  return "telvio_" + version + "_linux_arm64.tar.gz";
#else
#error "name this platform's release assets"
#endif
}

const std::string kNewProgram = "#!/bin/sh\necho \"telvio 1.3.0 (replaced)\"\n";

std::string releaseArchive(const std::string& program = kNewProgram) {
  return BuildArchive(ArchiveFormat::kTarGz, {{.path = "telvio_1.3.0/LICENSE", .data = "license"},
                                              {.path = "telvio_1.3.0/telvio", .data = program, .mode = 0755}});
}

class UpdateE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin_);
    fs::create_directories(tmp_);
    fs::copy_file(updatableBinary(), exe_);
  }

  ProcessResult Update(const std::vector<std::string>& args, const std::string& input = "",
                       const std::string& program = "", std::vector<std::string> env = {}) {
    std::vector<std::string> argv{program.empty() ? exe_ : program};
    argv.insert(argv.end(), args.begin(), args.end());
    env.insert(env.end(), {"TELVIO_GITHUB_API_BASE_URL=" + server_.URL(), "TMPDIR=" + tmp_});
    return RunProcess(argv, input, env);
  }

  // The installed program is the one that was there, and it still runs.
  void ExpectOldProgramIntact(const std::string& what) {
    const ProcessResult v = RunProcess({exe_, "--version"});
    EXPECT_EQ(v.exit_code, 0) << what;
    EXPECT_TRUE(v.out.starts_with("telvio 1.2.0 (")) << what << ": " << v.out;
    ExpectNothingLeft(what);
  }
  void ExpectNothingLeft(const std::string& what) {
    EXPECT_EQ(FilesIn(tmp_), std::vector<std::string>{}) << what;
    EXPECT_EQ(FilesIn(bin_), std::vector<std::string>{"telvio"}) << what;
  }

  ReleaseServer server_;
  TempDir root_;
  std::string bin_ = root_.Join("bin");
  std::string tmp_ = root_.Join("tmp");
  std::string exe_ = bin_ + "/telvio";
};

TEST_F(UpdateE2E, PlainBuildHasNoUpdateCommand) {
  const ProcessResult r = RunProcess({TelvioBinary(), "update"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.starts_with("Error: unknown command \"update\" for \"telvio\"")) << r.err;
}

TEST_F(UpdateE2E, SaysWhenThereIsNothingNewer) {
  struct Case {
    const char* tag;
    const char* want;
  };
  const Case cases[] = {
      {"v1.2.0", "telvio is up to date (v1.2.0)\n"},
      {"v1.1.0", "telvio is newer than latest release (1.2.0 > v1.1.0)\n"},
  };
  for (const Case& c : cases) {
    server_.Publish(c.tag, {{.name = assetName("1.1.0"), .bytes = releaseArchive()}});
    const ProcessResult r = Update({"update"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");
    ExpectOldProgramIntact(c.tag);
  }
}

TEST_F(UpdateE2E, AnOlderBuildAsksOnStandardInput) {
  server_.Publish("v1.3.0", {{.name = assetName("1.3.0"), .bytes = releaseArchive()}});
  const ProcessResult no = Update({"update"}, "n\n");
  EXPECT_EQ(no.exit_code, 0) << no.err;
  EXPECT_EQ(no.out, "Update telvio from 1.2.0 to v1.3.0? [y/N] Update cancelled.\n");
  ExpectOldProgramIntact("answered no");
  const ProcessResult none = Update({"update"}, "");
  EXPECT_EQ(none.out, "Update telvio from 1.2.0 to v1.3.0? [y/N] Update cancelled.\n");
  ExpectOldProgramIntact("no answer");

  const ProcessResult yes = Update({"update"}, "yes\n");
  EXPECT_EQ(yes.exit_code, 0) << yes.err;
  EXPECT_EQ(yes.out, "Update telvio from 1.2.0 to v1.3.0? [y/N] Updated telvio to v1.3.0\n");
  EXPECT_EQ(yes.err, "");
  EXPECT_EQ(RunProcess({exe_}).out, "telvio 1.3.0 (replaced)\n");
  struct stat st {};
  ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ExpectNothingLeft("answered yes");
}

TEST_F(UpdateE2E, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkKept) {
  server_.Publish("v1.3.0", {{.name = assetName("1.3.0"), .bytes = releaseArchive()}});
  const std::string links = root_.Join("links");
  fs::create_directories(links);
  fs::create_symlink("../bin/telvio", links + "/telvio");
  const ProcessResult r = Update({"update", "--yes"}, "", links + "/telvio");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Updated telvio to v1.3.0\n");
  EXPECT_TRUE(fs::is_symlink(links + "/telvio"));
  EXPECT_EQ(fs::read_symlink(links + "/telvio"), "../bin/telvio");
  EXPECT_EQ(RunProcess({links + "/telvio"}).out, "telvio 1.3.0 (replaced)\n");
  ExpectNothingLeft("through a link");
}

TEST_F(UpdateE2E, NothingIsInstalledThatDoesNotMatchItsDigest) {
  const std::string archive = releaseArchive();
  RawServer truncated("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial");
  struct Case {
    const char* name;
    ReleaseAsset asset;
    std::string want;
  };
  const std::string asset = assetName("1.3.0");
  const std::vector<Case> cases = {
      {"no such asset",
       {.name = assetName("1.3.1"), .bytes = archive},
       "release v1.3.0 has no asset \"" + asset + "\""},
      {"no digest",
       {.name = asset, .bytes = archive, .no_digest = true},
       "release asset \"" + asset + "\" is missing a sha256 digest"},
      {"a digest of another algorithm",
       {.name = asset, .bytes = archive, .digest = "sha1:" + std::string(40, 'a')},
       "release asset \"" + asset + "\" is missing a sha256 digest"},
      {"a digest that differs",
       {.name = asset, .bytes = archive, .digest = GitHubDigest(releaseArchive("evil"))},
       "download " + asset + ": sha256 mismatch"},
      {"a body cut short",
       {.name = asset, .bytes = archive, .url = truncated.URL() + "/x"},
       "download " + asset + ": the server closed the connection after 7 of the 100000 body bytes it announced"},
  };
  for (const Case& c : cases) {
    server_.Publish("v1.3.0", {c.asset});
    const ProcessResult r = Update({"update", "--yes"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "Error: " + c.want + "\n") << c.name;
    ExpectOldProgramIntact(c.name);
  }
}

TEST_F(UpdateE2E, AFailedRenameLeavesTheOldExecutableUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the update as another user";
  // A sticky directory lets another user stage a file beside a root-owned executable but
  // not rename over it.
  fs::permissions(root_.Path(), fs::perms(0755));
  fs::permissions(bin_, fs::perms(01777));
  fs::permissions(tmp_, fs::perms(01777));
  server_.Publish("v1.3.0", {{.name = assetName("1.3.0"), .bytes = releaseArchive()}});
  const ProcessResult r =
      RunProcess({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe_, "update", "--yes"}, "",
                 {"TELVIO_GITHUB_API_BASE_URL=" + server_.URL(), "TMPDIR=" + tmp_});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(r.err, "Error: replace " + exe_ + ": operation not permitted\n");
  ExpectOldProgramIntact("rename refused");
}

TEST_F(UpdateE2E, AStalledDownloadEndsWithinTheTimeLimit) {
  std::atomic<bool> released{false};  // outlives the server, whose handler reads it
  TestServer stalling;
  stalling.Routes().Get("/asset", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
      sink.write("partial", 7);
      while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sink.done();
      return true;
    });
  });
  stalling.Start();
  server_.Publish("v1.3.0",
                  {{.name = assetName("1.3.0"), .bytes = releaseArchive(), .url = stalling.URL() + "/asset"}});
  // The program's clock runs 30 times faster than real time: its 30 s limit passes in 1 s.
  constexpr int kSpeed = 30;
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = Update({"update", "--yes"}, "", "", FastClock(kSpeed));
  const auto took = std::chrono::steady_clock::now() - start;
  released = true;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: download " + assetName("1.3.0") + ": timed out after 30s\n");
  EXPECT_GE(took * kSpeed, std::chrono::seconds(30));
  EXPECT_LT(took, std::chrono::seconds(6));
  ExpectOldProgramIntact("stalled");
}

TEST_F(UpdateE2E, VerifyStillPassesWithTheUpdateCommand) {
  const ProcessResult r =
      RunProcess({exe_, "__quarn", "verify"}, "",
                 {"TMPDIR=" + tmp_, "HOME=" + root_.Path(), "TELVIO_CONFIG_DIR=" + root_.Join("cfg")});
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
}  // namespace quarn::testing
