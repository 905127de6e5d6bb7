#include "config/hosts.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "config/manifest.h"
#include "config/telvio_cli.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::config {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

mode_t modeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::vector<std::string> dirEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class HostsFile : public ::testing::Test {
 protected:
  TempDir tmp_;
  testing::ScopedEnv config_env_{"TELVIO_CONFIG_DIR", tmp_.Path()};
  std::string path_ = tmp_.Join("hosts.yml");
};

TEST(ValidHostname, RefusesWhatNamesNoHostOrCannotBeShown) {
  struct Case {
    const char* in;
    const char* want;  // the normal form, or the error
    bool ok;
  };
  const Case cases[] = {
      {"--- x", "--- x", true},
      {" https://Example.com/ ", "Example.com", true},
      {"münchen.example:8443", "münchen.example:8443", true},
      {"   ", "invalid hostname \"   \": it names no host", false},
      {"//", "invalid hostname \"//\": it names no host", false},
      {"/", "invalid hostname \"/\": it names no host", false},
      {"https://", "invalid hostname \"https://\": it names no host", false},
      {"HTTP:///", "invalid hostname \"HTTP:///\": it names no host", false},
      {"\u3000\u00a0", "invalid hostname \"\\u3000\\u00a0\": it names no host", false},
      {"a\x01" "b", "invalid hostname \"a\\x01b\": it contains a control or invisible character", false},
      {"a\nb", "invalid hostname \"a\\nb\": it contains a control or invisible character", false},
      {"a\u0085b", "invalid hostname \"a\\u0085b\": it contains a control or invisible character", false},
      {"a\u200bb", "invalid hostname \"a\\u200bb\": it contains a control or invisible character", false},
      {"a\xff" "b", "invalid hostname \"a\\xffb\": it is not UTF-8 text", false},
  };
  for (const auto& c : cases) {
    auto got = ValidHostname(c.in);
    if (c.ok) {
      ASSERT_OK(got) << c.in;
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got) << c.in;
      EXPECT_EQ(got.error().Message(), c.want);
    }
  }
}

TEST_F(HostsFile, MissingAndEmptyFilesLoadAsNoHosts) {
  auto missing = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(missing);
  EXPECT_TRUE(missing->Names().empty());
  EXPECT_EQ(missing->Path(), path_);

  for (const char* doc : {"", "\n", "# nothing\n", "{}\n", "~\n"}) {
    WriteFile(path_, doc);
    auto empty = LoadHosts(testing::TelvioCLI());
    ASSERT_OK(empty) << doc;
    EXPECT_TRUE(empty->Names().empty()) << doc;
  }
}

TEST_F(HostsFile, UnparsableFileIsReportedAndLeftAlone) {
  const char* docs[] = {"a: [1,\n", "- a\n- b\n", "h:\n  oauth_expires_at: soon\n", "h: text\n"};
  for (const char* doc : docs) {
    WriteFile(path_, doc);
    auto hosts = LoadHosts(testing::TelvioCLI());
    ASSERT_FALSE(hosts) << doc;
    EXPECT_TRUE(hosts.error().Message().starts_with("parse " + path_ + ": ")) << hosts.error().Message();
    EXPECT_EQ(ReadFile(path_), doc);
  }
}

TEST_F(HostsFile, APipeDeviceOrDirectoryInItsPlaceIsRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }},
      {"link to a device", [&] { fs::create_symlink("/dev/null", path_); }},
      {"directory", [&] { fs::create_directory(path_); }},
  };
  for (const auto& c : cases) {
    c.make();
    auto hosts = LoadHosts(testing::TelvioCLI());
    ASSERT_FALSE(hosts) << c.what;
    EXPECT_EQ(hosts.error().Message(), "read " + path_ + ": not a regular file") << c.what;
    fs::remove(path_);
  }
}

TEST_F(HostsFile, NormalFormKeyWinsOverVariants) {
  WriteFile(path_,
            "https://a.example/:\n  oauth_token: variant\n"
            "a.example:\n  oauth_token: normal\n"
            "b.example:\n  oauth_token: normal\n"
            "https://b.example:\n  oauth_token: variant\n"
            "https://c.example/:\n  oauth_token: one\n"
            "c.example/:\n  oauth_token: two\n"
            "http://a.example:\n  oauth_token: plain-http\n");
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(hosts);
  EXPECT_EQ(hosts->Names(), (std::vector<std::string>{"a.example", "b.example", "c.example", "http://a.example"}));
  EXPECT_EQ(hosts->Get("a.example")->oauth_token, "normal");
  EXPECT_EQ(hosts->Get("https://b.example/")->oauth_token, "normal");
  const std::string c = hosts->Get("c.example")->oauth_token;
  EXPECT_TRUE(c == "one" || c == "two") << c;
  EXPECT_EQ(hosts->Get("http://a.example")->oauth_token, "plain-http");
}

TEST_F(HostsFile, UnknownKeysAreIgnored) {
  WriteFile(path_, "h:\n  auth_type: bearer\n  oauth_token: t\n  colour: blue\n  extra: [1, 2]\n");
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(hosts);
  EXPECT_EQ(hosts->Get("h")->oauth_token, "t");
}

TEST_F(HostsFile, SaveWritesKeysInFieldOrderAndOmitsEmptyOnes) {
  Hosts hosts(path_);
  HostEntry api;
  api.auth_type = "apikey";
  api.user = "me";
  api.api_key = "k-1";
  api.api_key_header = "x-custom-key";
  api.insecure = true;
  hosts.Set("https://api.example/", api);
  HostEntry oauth;
  oauth.auth_type = "bearer";
  oauth.login_type = "oauth_device";
  oauth.login_provider = "github";
  oauth.oauth_token = "t";
  oauth.oauth_refresh_token = "r";
  oauth.oauth_expires_at = 1700000000;
  hosts.Set("B.example", oauth);
  ASSERT_TRUE(hosts.Save());
  EXPECT_EQ(ReadFile(path_),
            "B.example:\n"
            "  auth_type: bearer\n"
            "  login_type: oauth_device\n"
            "  login_provider: github\n"
            "  oauth_token: t\n"
            "  oauth_refresh_token: r\n"
            "  oauth_expires_at: 1700000000\n"
            "api.example:\n"
            "  auth_type: apikey\n"
            "  user: me\n"
            "  api_key: k-1\n"
            "  api_key_header: x-custom-key\n"
            "  insecure: true\n");
}

TEST_F(HostsFile, RoundTripKeepsEveryFieldAndTextThatLooksTyped) {
  Hosts hosts(path_);
  HostEntry e{"basic", "l", "p", "u", "12345", "true", 42, "~", "null", "yes", "1.5e3", true};
  hosts.Set("h:8080", e);
  hosts.Set("http://plain", HostEntry{});
  ASSERT_TRUE(hosts.Save());
  auto loaded = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(loaded);
  EXPECT_EQ(loaded->Entries(), hosts.Entries());
}

TEST_F(HostsFile, LogoutOfLastHostLeavesAnEmptyMapping) {
  Hosts hosts(path_);
  hosts.Set("h", HostEntry{.oauth_token = "t"});
  ASSERT_TRUE(hosts.Save());
  EXPECT_TRUE(hosts.Delete("https://h/"));
  EXPECT_FALSE(hosts.Delete("h"));
  ASSERT_TRUE(hosts.Save());
  EXPECT_EQ(ReadFile(path_), "{}\n");
  auto loaded = LoadHosts(testing::TelvioCLI());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->Names().empty());
}

TEST_F(HostsFile, NamesAreInByteOrder) {
  Hosts hosts(path_);
  for (const char* h : {"b", "a", "B", "A", "http://z"}) hosts.Set(h, HostEntry{});
  EXPECT_EQ(hosts.Names(), (std::vector<std::string>{"A", "B", "a", "b", "http://z"}));
  EXPECT_FALSE(hosts.Get("c"));
  EXPECT_TRUE(hosts.Get(" https://a/ "));
}

TEST_F(HostsFile, FirstSaveCreatesPrivateDirectoryAndFile) {
  testing::ScopedEnv nested("TELVIO_CONFIG_DIR", tmp_.Join("x/y/telvio"));
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_TRUE(hosts);
  hosts->Set("h", HostEntry{.oauth_token = "t"});
  ASSERT_TRUE(hosts->Save());
  EXPECT_EQ(modeOf(tmp_.Join("x")), 0700u);
  EXPECT_EQ(modeOf(tmp_.Join("x/y/telvio")), 0700u);
  EXPECT_EQ(modeOf(tmp_.Join("x/y/telvio/hosts.yml")), 0600u);
}

TEST_F(HostsFile, SaveKeepsModeOfExistingDirectoriesAndMakesTheFilePrivate) {
  ASSERT_EQ(::chmod(tmp_.Path().c_str(), 0755), 0);
  WriteFile(path_, "h:\n  oauth_token: old\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_TRUE(hosts);
  hosts->Set("h", HostEntry{.oauth_token = "new"});
  ASSERT_TRUE(hosts->Save());
  EXPECT_EQ(modeOf(tmp_.Path()), 0755u);
  EXPECT_EQ(modeOf(path_), 0600u);
  EXPECT_EQ(dirEntries(tmp_.Path()), std::vector<std::string>{"hosts.yml"});
}

TEST_F(HostsFile, SaveThroughSymlinkReplacesTheTargetAndKeepsTheLink) {
  fs::create_directories(tmp_.Join("dotfiles"));
  WriteFile(tmp_.Join("dotfiles/hosts.yml"), "h:\n  oauth_token: old\n");
  fs::create_directories(tmp_.Join("conf"));
  fs::create_symlink("../dotfiles/hosts.yml", tmp_.Join("conf/hosts.yml"));
  testing::ScopedEnv env("TELVIO_CONFIG_DIR", tmp_.Join("conf"));

  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(hosts);
  EXPECT_EQ(hosts->Get("h")->oauth_token, "old");
  hosts->Set("h", HostEntry{.oauth_token = "new"});
  ASSERT_TRUE(hosts->Save());

  EXPECT_TRUE(fs::is_symlink(tmp_.Join("conf/hosts.yml")));
  EXPECT_EQ(fs::read_symlink(tmp_.Join("conf/hosts.yml")), "../dotfiles/hosts.yml");
  EXPECT_EQ(ReadFile(tmp_.Join("dotfiles/hosts.yml")), "h:\n  oauth_token: new\n");
  EXPECT_EQ(modeOf(tmp_.Join("dotfiles/hosts.yml")), 0600u);
  EXPECT_EQ(dirEntries(tmp_.Join("dotfiles")), std::vector<std::string>{"hosts.yml"});
  EXPECT_EQ(dirEntries(tmp_.Join("conf")), std::vector<std::string>{"hosts.yml"});
}

// A write that fails half-way (here: the file size limit) must leave the old file.
TEST_F(HostsFile, FailedSaveLeavesTheOldFileIntact) {
  const std::string old = "h:\n  oauth_token: old\n";
  WriteFile(path_, old);
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_TRUE(hosts);
  hosts->Set("h", HostEntry{.oauth_token = std::string(4096, 'n')});

  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto saved_status = hosts->Save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(saved_status);
  EXPECT_TRUE(saved_status.error().Message().starts_with("write ")) << saved_status.error().Message();
  EXPECT_EQ(ReadFile(path_), old);
  EXPECT_EQ(dirEntries(tmp_.Path()), std::vector<std::string>{"hosts.yml"});
}

TEST_F(HostsFile, SaveFailsWhenTheDirectoryCannotBeMade) {
  WriteFile(tmp_.Join("file"), "x");
  Hosts hosts(tmp_.Join("file/sub/hosts.yml"));
  hosts.Set("h", HostEntry{});
  auto st = hosts.Save();
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().starts_with("mkdir ")) << st.error().Message();
  EXPECT_EQ(ReadFile(tmp_.Join("file")), "x");
}

}  // namespace
}  // namespace quarn::config
