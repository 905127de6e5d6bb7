// Read-modify-writes of the hosts file serialised by its lock: real threads on a real file.
#include "config/hosts_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "config/manifest.h"
#include "config/telvio_cli.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::config {
namespace {

using testing::TempDir;

class HostsUpdateTest : public ::testing::Test {
 protected:
  TempDir tmp_;
  std::string dir_ = tmp_.Join("conf");
  testing::ScopedEnv config_env_{"TELVIO_CONFIG_DIR", dir_};
};

TEST_F(HostsUpdateTest, ConcurrentWritersKeepEveryChange) {
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  std::atomic<int> failures = 0;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w, &failures] {
      for (int i = 0; i < kEach; ++i) {
        auto update = HostsUpdate::Begin(testing::TelvioCLI());
        if (!update) {
          ++failures;
          continue;
        }
        update->Current().Set("w" + std::to_string(w) + "-" + std::to_string(i), HostEntry{.oauth_token = "t"});
        if (!update->Save()) ++failures;
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  auto hosts = LoadHosts(testing::TelvioCLI());
  ASSERT_OK(hosts);
  EXPECT_EQ(hosts->Names().size(), static_cast<size_t>(kWriters * kEach));
}

TEST_F(HostsUpdateTest, AWriterWaitsAndReadsWhatTheHolderSaved) {
  auto began_first = HostsUpdate::Begin(testing::TelvioCLI());
  ASSERT_OK(began_first);
  std::optional<HostsUpdate> first(std::move(*began_first));
  std::atomic<bool> began = false;
  std::optional<Hosts> seen;
  std::thread second([&] {
    auto update = HostsUpdate::Begin(testing::TelvioCLI());
    began = true;
    if (update) seen = update->Current();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(began) << "the second writer did not wait for the lock";
  first->Current().Set("a", HostEntry{.oauth_token = "from-first"});
  ASSERT_TRUE(first->Save());
  first.reset();  // releases the lock
  second.join();
  ASSERT_TRUE(seen);
  ASSERT_TRUE(seen->Get("a"));
  EXPECT_EQ(seen->Get("a")->oauth_token, "from-first");
}

TEST_F(HostsUpdateTest, LockFileIsPrivateAndBesideTheHostsFile) {
  auto update = HostsUpdate::Begin(testing::TelvioCLI());
  ASSERT_OK(update);
  struct stat st{};
  ASSERT_EQ(::stat((dir_ + "/hosts.yml.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(update->Current().Path(), dir_ + "/hosts.yml");
}

TEST_F(HostsUpdateTest, FailuresBeforeTheReadAreReported) {
  std::filesystem::create_directories(dir_ + "/hosts.yml.lock");
  auto locked = HostsUpdate::Begin(testing::TelvioCLI());
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().Message(), "lock " + dir_ + "/hosts.yml.lock: is a directory");

  testing::WriteFile(tmp_.Join("file"), "x");
  auto nodir = HostsUpdate::Begin(tmp_.Join("file/hosts.yml"));
  ASSERT_FALSE(nodir);
  EXPECT_TRUE(nodir.error().Message().starts_with("mkdir ")) << nodir.error().Message();

  std::filesystem::remove(dir_ + "/hosts.yml.lock");
  testing::WriteFile(dir_ + "/hosts.yml", "{not yaml");
  auto unreadable = HostsUpdate::Begin(testing::TelvioCLI());
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().Message().starts_with("parse " + dir_ + "/hosts.yml: "))
      << unreadable.error().Message();
  // A failed read leaves the lock free for the next writer.
  testing::WriteFile(dir_ + "/hosts.yml", "{}\n");
  EXPECT_TRUE(HostsUpdate::Begin(testing::TelvioCLI()));
}

}  // namespace
}  // namespace quarn::config
