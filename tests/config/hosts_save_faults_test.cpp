// A save of the hosts file that fails at its sync or its rename leaves the previous file as it
// was and nothing beside it (a failed write: hosts_test.cpp). The failures come from this test
// binary's own fsync and rename, which stand in for the C library's and fail on request.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/hosts.h"
#include "config/hosts_update.h"
#include "config/manifest.h"
#include "config/telvio_cli.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace {

// The errno the next calls fail with; 0 lets them through to the C library.
std::atomic<int> fsync_errno = 0;
std::atomic<int> rename_errno = 0;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  if (const int err = fsync_errno.load()) {
    errno = err;
    return -1;
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  if (const int err = rename_errno.load()) {
    errno = err;
    return -1;
  }
  return real(from, to);
}

namespace quarn::config {
namespace {

namespace fs = std::filesystem;

class HostsSaveFaults : public ::testing::Test {
 protected:
  void TearDown() override {
    fsync_errno = 0;
    rename_errno = 0;
  }
  testing::TempDir tmp_;
  testing::ScopedEnv config_env_{"TELVIO_CONFIG_DIR", tmp_.Path()};
  std::string path_ = tmp_.Join("hosts.yml");
};

TEST_F(HostsSaveFaults, AFailedSyncOrRenameLeavesThePreviousFile) {
  struct Case {
    const char* step;
    std::atomic<int>* fail;
    int err;
    std::string message_start;
  };
  const Case cases[] = {
      {"sync", &fsync_errno, EIO, "sync " + tmp_.Join(".hosts.yml.tmp-")},
      {"rename", &rename_errno, EACCES, "rename " + tmp_.Join(".hosts.yml.tmp-")},
  };
  const std::string previous = "a.example:\n  oauth_token: old\n";
  for (const Case& c : cases) {
    testing::WriteFile(path_, previous);
    auto update = HostsUpdate::Begin(testing::TelvioCLI());
    ASSERT_OK(update);
    update->Current().Set("a.example", HostEntry{.oauth_token = "new"});
    update->Current().Set("b.example", HostEntry{.oauth_token = "other"});

    c.fail->store(c.err);
    auto saved = update->Save();
    c.fail->store(0);
    ASSERT_FALSE(saved) << c.step;
    EXPECT_TRUE(saved.error().Message().starts_with(c.message_start)) << c.step << ": " << saved.error().Message();
    EXPECT_TRUE(saved.error().Message().ends_with(c.err == EIO ? ": input/output error" : ": permission denied"))
        << c.step << ": " << saved.error().Message();
    EXPECT_EQ(testing::ReadFile(path_), previous) << c.step;

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp_.Path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"hosts.yml", "hosts.yml.lock"})) << c.step;

    // The next save, with nothing failing, goes through.
    ASSERT_TRUE(update->Save()) << c.step;
    auto reread = LoadHosts(testing::TelvioCLI());
    ASSERT_OK(reread);
    EXPECT_EQ(reread->Names(), (std::vector<std::string>{"a.example", "b.example"})) << c.step;
  }
}

}  // namespace
}  // namespace quarn::config
