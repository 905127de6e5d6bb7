#include "quarn/update/command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "generated/mount.h"
#include "quarn/run.h"
#include "quarn/update/asset.h"
#include "quarn/update/install.h"
#include "quarn/version.h"
#include "support/archive_builder.h"
#include "support/dir_listing.h"
#include "support/release_server.h"
#include "support/temp_dir.h"

extern const std::string_view kEmbeddedManifest;

namespace quarn::update {
namespace {

using testing::FilesIn;
using testing::ArchiveEntry;
using testing::ArchiveFormat;
using testing::BuildArchive;
using testing::ReleaseAsset;
using testing::ReleaseServer;
using testing::ScopedEnv;
using testing::TempDir;

constexpr std::string_view kTarGzPattern = "{{.Name}}_{{.Version}}_{{.OS}}_{{.Arch}}.tar.gz";
const std::string kPlatform = std::string(BuildOS()) + "_" + std::string(BuildArch());
const std::string kTarGzAsset = "telvio_1.3.0_" + kPlatform + ".tar.gz";
const std::string kNew = "#!/bin/sh\necho telvio 1.3.0\n";

std::string manifestWithUpdate(std::string_view pattern) {
  return std::string(kEmbeddedManifest) +
         "\nupdate:\n  github:\n    owner: telvio-dev\n    repo: telvio\n    asset: \"" + std::string(pattern) + "\"\n";
}

struct UpdateRun {
  int exit_code = 0;
  std::string out;
  std::string err;
};

// The whole program in-process with a manifest that has an update block, a build version,
// a local release server, its own temporary directory and a stand-in for the executable.
class UpdateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(exe_, "old");
    ::chmod(exe_.c_str(), 0755);
    ReplaceExecutableSlot() = [this](const std::string& new_path) { return ReplaceExecutableAt(exe_, new_path); };
  }
  void TearDown() override {
    ReplaceExecutableSlot() = saved_slot_;
    SetVersionDefaults(saved_version_.version, saved_version_.commit, saved_version_.date);
  }

  UpdateRun Run(std::vector<std::string> args, std::string_view stdin_text = "",
                std::string_view pattern = kTarGzPattern, std::string version = "1.2.0") {
    const std::string manifest = manifestWithUpdate(pattern);
    std::ostringstream out, err;
    std::istringstream in{std::string(stdin_text)};
    RunOptions o;
    o.manifest = manifest;
    o.mount = generated::MountModules;
    o.version = std::move(version);
    o.args = std::move(args);
    o.out = &out;
    o.err = &err;
    o.in = &in;
    const int code = quarn::Run(o);
    return {code, out.str(), err.str()};
  }

  // Every run ends with the temporary directory empty and the stand-in alone in its directory.
  void ExpectNothingLeft(const std::string& what) {
    EXPECT_TRUE(FilesIn(tmp_.Path()).empty()) << what;
    EXPECT_EQ(FilesIn(bin_.Path()), std::vector<std::string>{"telvio"}) << what;
  }

  ReleaseServer server_;
  TempDir tmp_;
  TempDir bin_;
  std::string exe_ = bin_.Join("telvio");
  ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
  ScopedEnv api_{"TELVIO_GITHUB_API_BASE_URL", server_.URL() + "/"};
  ReplaceExecutableFn saved_slot_ = ReplaceExecutableSlot();
  Version saved_version_ = VersionDefaults();
};

std::string tarGz(const std::string& content) {
  return BuildArchive(ArchiveFormat::kTarGz, {{.path = "telvio_1.3.0/telvio", .data = content, .mode = 0755}});
}

TEST_F(UpdateCommandTest, ReportsWhenThereIsNothingNewer) {
  struct Case {
    const char* tag;
    const char* want;
  };
  const Case cases[] = {
      {"v1.2.0", "telvio is up to date (v1.2.0)\n"},
      {"1.2", "telvio is up to date (1.2)\n"},
      {"v1.1.9", "telvio is newer than latest release (1.2.0 > v1.1.9)\n"},
      {"v1.2.0-rc.1", "telvio is newer than latest release (1.2.0 > v1.2.0-rc.1)\n"},
  };
  for (const Case& c : cases) {
    server_.Publish(c.tag, {{.name = kTarGzAsset, .bytes = tarGz(kNew)}});
    const size_t before = server_.Requests().size();
    auto r = Run({"update"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(server_.Requests().size(), before + 1) << "nothing but the release lookup";
    EXPECT_EQ(testing::ReadFile(exe_), "old");
    ExpectNothingLeft(c.tag);
  }
}

TEST_F(UpdateCommandTest, AsksBeforeUpdating) {
  server_.Publish("v1.3.0", {{.name = kTarGzAsset, .bytes = tarGz(kNew)}});
  const std::string prompt = "Update telvio from 1.2.0 to v1.3.0? [y/N] ";
  struct Case {
    const char* answer;
    bool yes;
  };
  const Case cases[] = {
      {"", false}, {"\n", false}, {"n\n", false}, {"yep\n", false}, {"y", true}, {"YES\n", true}, {"  y  \r\n", true},
  };
  for (const Case& c : cases) {
    testing::WriteFile(exe_, "old");
    auto r = Run({"update"}, c.answer);
    EXPECT_EQ(r.exit_code, 0) << c.answer << r.err;
    EXPECT_EQ(r.out, prompt + (c.yes ? "Updated telvio to v1.3.0\n" : "Update cancelled.\n")) << c.answer;
    EXPECT_EQ(testing::ReadFile(exe_), c.yes ? kNew : "old") << c.answer;
    ExpectNothingLeft(c.answer);
  }
}

TEST_F(UpdateCommandTest, InstallsTheExecutableOfEachKindOfAsset) {
  struct Case {
    std::string pattern;
    std::string asset;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {std::string(kTarGzPattern), kTarGzAsset, tarGz(kNew)},
      {"{{.Name}}-{{.Tag}}.tgz", "telvio-v1.3.0.tgz",
       BuildArchive(ArchiveFormat::kTarGz, {{.path = "bin/", .type = ArchiveEntry::Type::kDirectory},
                                            {.path = "bin/telvio", .data = kNew, .mode = 0755}})},
      {"{{.Name}}_{{.OS}}.zip", "telvio_" + std::string(BuildOS()) + ".zip",
       BuildArchive(ArchiveFormat::kZip, {{.path = "README", .data = "r"}, {.path = "telvio", .data = kNew}})},
      {"{{.Name}}_{{.Arch}}.ZIP", "telvio_" + std::string(BuildArch()) + ".ZIP",
       BuildArchive(ArchiveFormat::kZip, {{.path = "telvio", .data = kNew}})},
      {"{{.Name}}-{{.Version}}-{{.OS}}-{{.Arch}}",
       "telvio-1.3.0-" + std::string(BuildOS()) + "-" + std::string(BuildArch()), kNew},
  };
  for (const Case& c : cases) {
    testing::WriteFile(exe_, "old");
    ::chmod(exe_.c_str(), 0751);
    server_.Publish("v1.3.0", {{.name = "other.tar.gz", .bytes = "x"}, {.name = c.asset, .bytes = c.bytes}});
    auto r = Run({"update", "--yes"}, "", c.pattern);
    EXPECT_EQ(r.exit_code, 0) << c.asset << ": " << r.err;
    EXPECT_EQ(r.out, "Updated telvio to v1.3.0\n") << c.asset;
    EXPECT_EQ(testing::ReadFile(exe_), kNew) << c.asset;
    struct stat st {};
    ASSERT_EQ(::stat(exe_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u) << "the old executable's permissions stay: " << c.asset;
    ExpectNothingLeft(c.asset);
  }
}

TEST_F(UpdateCommandTest, RefusesAReleaseItCannotTrust) {
  const std::string hex(64, 'a');
  struct Case {
    const char* name;
    std::vector<ReleaseAsset> assets;
    std::string want;
    bool downloads;
  };
  const std::vector<Case> cases = {
      {"no asset of that name",
       {{.name = "telvio_1.3.0_other.tar.gz", .bytes = "x"}},
       "release v1.3.0 has no asset \"" + kTarGzAsset + "\"",
       false},
      {"no digest",
       {{.name = kTarGzAsset, .bytes = tarGz(kNew), .no_digest = true}},
       "release asset \"" + kTarGzAsset + "\" is missing a sha256 digest",
       false},
      {"another algorithm",
       {{.name = kTarGzAsset, .bytes = tarGz(kNew), .digest = "sha1:" + hex}},
       "release asset \"" + kTarGzAsset + "\" is missing a sha256 digest",
       false},
      {"63 digits",
       {{.name = kTarGzAsset, .bytes = tarGz(kNew), .digest = "sha256:" + hex.substr(1)}},
       "release asset \"" + kTarGzAsset + "\" is missing a sha256 digest",
       false},
      {"a digest that differs",
       {{.name = kTarGzAsset, .bytes = tarGz(kNew), .digest = "sha256:" + hex}},
       "download " + kTarGzAsset + ": sha256 mismatch",
       true},
      {"an archive without the executable",
       {{.name = kTarGzAsset,
         .bytes = BuildArchive(ArchiveFormat::kTarGz, {{.path = "telvio/", .type = ArchiveEntry::Type::kDirectory}})}},
       "archive does not contain \"telvio\"",
       true},
  };
  for (const Case& c : cases) {
    server_.Publish("v1.3.0", c.assets);
    const size_t before = server_.Requests().size();
    auto r = Run({"update", "--yes"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "Error: " + c.want + "\n") << c.name;
    EXPECT_EQ(server_.Requests().size(), before + (c.downloads ? 3 : 1)) << c.name;
    EXPECT_EQ(testing::ReadFile(exe_), "old") << c.name;
    ExpectNothingLeft(c.name);
  }
}

TEST_F(UpdateCommandTest, VersionsThatCannotBeCompared) {
  struct Case {
    const char* version;
    const char* tag;
    const char* want;
  };
  const Case cases[] = {
      {"dev", "v1.3.0",
       "current version \"dev\" cannot be compared; build with a release version (RunOptions.version) to enable "
       "update"},
      {"1.2.0", "nightly", "latest version \"nightly\" cannot be compared"},
      {"1.2.0", "", "latest release has no tag_name"},
  };
  for (const Case& c : cases) {
    server_.Publish(c.tag, {{.name = kTarGzAsset, .bytes = tarGz(kNew)}});
    auto r = Run({"update", "--yes"}, "", kTarGzPattern, c.version);
    EXPECT_EQ(r.exit_code, 1) << c.want;
    EXPECT_EQ(r.err, std::string("Error: ") + c.want + "\n");
    ExpectNothingLeft(c.want);
  }
}

TEST_F(UpdateCommandTest, PatternsThatCannotBeFilled) {
  server_.Publish("v1.3.0", {{.name = kTarGzAsset, .bytes = tarGz(kNew)}});
  auto bad = Run({"update", "--yes"}, "", "{{.Name}}_{{.Platform}}.tar.gz");
  EXPECT_EQ(bad.err, "Error: render update asset template: unknown field {{.Platform}}\n");
  auto unclosed = Run({"update", "--yes"}, "", "{{.Name}}_{{.Version.tar.gz");
  EXPECT_EQ(unclosed.err, "Error: parse update asset template: \"{{\" at byte 10 is never closed\n");
}

TEST_F(UpdateCommandTest, ALookupThatFailsIsReported) {
  ScopedEnv elsewhere("TELVIO_GITHUB_API_BASE_URL", server_.URL() + "/mirror");
  auto r = Run({"update", "--yes"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: fetch latest release: GitHub returned 404 Not Found\n");
  const auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/mirror/repos/telvio-dev/telvio/releases/latest");
}

TEST_F(UpdateCommandTest, TheCommandExistsOnlyWithAnUpdateBlock) {
  auto help = Run({"update", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Update this CLI from GitHub Releases\n\nUsage:\n  telvio update [flags]\n"))
      << help.out;
  EXPECT_NE(help.out.find("      --yes    Update without prompting\n"), std::string::npos) << help.out;
  auto root = Run({"--help"});
  EXPECT_NE(root.out.find("  update            Update this CLI from GitHub Releases\n"), std::string::npos) << root.out;

  std::ostringstream out, err;
  RunOptions plain;
  plain.manifest = kEmbeddedManifest;
  plain.mount = generated::MountModules;
  plain.args = {"update"};
  plain.out = &out;
  plain.err = &err;
  EXPECT_EQ(quarn::Run(plain), 1);
  EXPECT_TRUE(err.str().starts_with("Error: unknown command \"update\" for \"telvio\"")) << err.str();
}

}  // namespace
}  // namespace quarn::update
