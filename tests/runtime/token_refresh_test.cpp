// Token refresh against a loopback token endpoint and real hosts files, on a fixed clock.
#include "runtime/token_refresh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "config/hosts.h"
#include "config/manifest.h"
#include "runtime/errors.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::runtime {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;

constexpr int64_t kNow = 1'700'000'000;

config::Manifest manifestWith(const std::string& refresh_path) {
  std::string yaml = "cli:\n  name: telvio\n";
  if (!refresh_path.empty() || refresh_path == "-") {
    yaml += "auth:\n  login:\n    type: oauth_device\n    start_path: /start\n    token_path: /token\n";
    if (refresh_path != "-") yaml += "    refresh_path: " + refresh_path + "\n";
  }
  auto m = config::Load(yaml);
  EXPECT_OK(m);
  return m ? std::move(*m) : config::Manifest{};
}

class TokenRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest_ = manifestWith("/oauth/refresh");
    server_.Routes().Post("/oauth/refresh", [this](const httplib::Request& req, httplib::Response& res) {
      bodies_.push_back(req.body);
      res.status = status_;
      res.set_content(answer_, "application/json");
    });
    server_.Start();
    host_ = server_.URL();
    entry_.auth_type = "bearer";
    entry_.oauth_token = "old";
    entry_.oauth_refresh_token = "rt-old";
    entry_.oauth_expires_at = kNow + 30;
    entry_.user = "ada";
    entry_.login_type = "oauth_device";
    entry_.insecure = true;
    store(host_, entry_);
    before_ = ReadFile(dir_.Join("hosts.yml"));
  }

  static int64_t now() { return kNow; }
  // What another process (or a new login) leaves in the file.
  void store(const std::string& host, const config::HostEntry& e) {
    auto hosts = config::LoadHosts(manifest_.cli);
    ASSERT_OK(hosts);
    hosts->Set(host, e);
    ASSERT_TRUE(hosts->Save());
  }
  base::Result<config::HostEntry> refreshIfNeeded(const config::HostEntry& e) {
    return refreshHostAuthIfNeeded(http::Context::Background(), manifest_, host_, false, e, now);
  }
  base::Result<config::HostEntry> refresh(const config::HostEntry& e) {
    return refreshHostAuth(http::Context::Background(), manifest_, host_, false, e, now);
  }
  std::string hostsFile() const { return ReadFile(dir_.Join("hosts.yml")); }

  config::Manifest manifest_;
  TempDir dir_;
  ScopedEnv config_dir_{"TELVIO_CONFIG_DIR", dir_.Path()};
  testing::TestServer server_;
  std::string host_;
  int status_ = 200;
  std::string answer_ = R"({"access_token":"new","refresh_token":"rt-new","expires_in":3600})";
  std::vector<std::string> bodies_;
  config::HostEntry entry_;
  std::string before_;
};

TEST_F(TokenRefresh, RefreshesOnlyWithinTheLastMinute) {
  struct Case {
    const char* name;
    int64_t expires_at;
    const char* refresh_token;
    bool want_request;
  };
  const Case cases[] = {
      {"expires in 61 s", kNow + 61, "rt", false}, {"expires in exactly 60 s", kNow + 60, "rt", true},
      {"already expired", kNow - 5, "rt", true},   {"no expiry known", 0, "rt", false},
      {"no refresh token", kNow, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bodies_.clear();
    config::HostEntry e = entry_;
    e.oauth_expires_at = c.expires_at;
    e.oauth_refresh_token = c.refresh_token;
    store(host_, e);
    auto r = refreshIfNeeded(e);
    ASSERT_OK(r);
    EXPECT_EQ(bodies_.size(), c.want_request ? 1u : 0u);
    EXPECT_EQ(r->oauth_token, c.want_request ? "new" : "old");
  }
}

TEST_F(TokenRefresh, NothingIsRefreshedWithoutARefreshPath) {
  manifest_ = manifestWith("-");
  entry_.oauth_expires_at = kNow - 100;
  auto r = refreshIfNeeded(entry_);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->oauth_token, "old");
  EXPECT_TRUE(bodies_.empty());

  auto forced = refresh(entry_);
  ASSERT_FALSE(forced);
  EXPECT_EQ(forced.error().Message(),
            "refresh token unavailable; run `telvio auth login --auth-type oauth --hostname " + host_ + "`");
}

TEST_F(TokenRefresh, StoresTheNewTokenAndKeepsEverythingElse) {
  auto r = refresh(entry_);
  ASSERT_OK(r);
  EXPECT_EQ(bodies_, std::vector<std::string>{R"({"refresh_token":"rt-old"})"});
  config::HostEntry want = entry_;
  want.oauth_token = "new";
  want.oauth_refresh_token = "rt-new";
  want.oauth_expires_at = kNow + 3600;
  EXPECT_EQ(*r, want);
  EXPECT_EQ(*config::LoadHosts(manifest_.cli)->Get(host_), want);
}

TEST_F(TokenRefresh, AnswerWithoutRefreshTokenOrExpiry) {
  answer_ = R"({"access_token":"new","expires_in":0,"extra":[1]})";
  entry_.auth_type = "";
  auto r = refresh(entry_);
  ASSERT_OK(r);
  EXPECT_EQ(r->auth_type, "bearer");
  EXPECT_EQ(r->oauth_refresh_token, "rt-old");
  EXPECT_EQ(r->oauth_expires_at, 0);
  // Without an expiry the next run does not refresh in advance.
  bodies_.clear();
  auto again = refreshIfNeeded(*r);
  ASSERT_TRUE(again);
  EXPECT_TRUE(bodies_.empty());
}

TEST_F(TokenRefresh, BadAnswersLeaveTheFileUnchanged) {
  struct Case {
    const char* answer;
    const char* want;
  };
  const Case cases[] = {
      {R"({"access_token":""})", "refresh token response missing access_token"},
      {R"({})", "refresh token response missing access_token"},
      {R"({"access_token":7})", "decode refresh token response: access_token: expected a string, got number"},
      {R"({"access_token":"x","expires_in":1.5})",
       "decode refresh token response: expires_in: expected an integer, got 1.5"},
      {"[1]", "decode refresh token response: expected an object, got array"},
  };
  for (const Case& c : cases) {
    answer_ = c.answer;
    auto r = refresh(entry_);
    ASSERT_FALSE(r) << c.answer;
    EXPECT_EQ(r.error().Message(), c.want);
    EXPECT_EQ(hostsFile(), before_);
  }
  answer_ = "{";
  auto r = refresh(entry_);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("decode refresh token response: parse error")) << r.error().Message();
}

TEST_F(TokenRefresh, RejectedRefreshIsAnHTTPError) {
  status_ = 401;
  answer_ = R"({"error":"invalid_grant"})";
  auto r = refresh(entry_);
  ASSERT_FALSE(r);
  const auto* http = r.error().As<http::HTTPError>();
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->Status(), 401);
  EXPECT_EQ(ClassifyError(r.error())->ExitCode(), 3);
  EXPECT_EQ(hostsFile(), before_);
}

TEST_F(TokenRefresh, StartsFromTheStoredEntry) {
  config::HostEntry theirs = entry_;
  theirs.oauth_token = "theirs";
  theirs.oauth_refresh_token = "rt-theirs";
  config::HostEntry rotated_only = entry_;
  rotated_only.oauth_refresh_token = "rt-rotated";
  config::HostEntry apikey;
  apikey.auth_type = "apikey";
  apikey.api_key = "key-1";
  config::HostEntry renamed = entry_;
  renamed.user = "grace";
  struct Case {
    const char* name;
    config::HostEntry stored;
    bool want_request;
    std::string want_token;
    std::string want_user;
  };
  const Case cases[] = {
      {"another process refreshed first", theirs, false, "theirs", "ada"},
      {"only the refresh token was rotated", rotated_only, false, "old", "ada"},
      {"logged in again with an API key", apikey, false, "", ""},
      {"the same credential with a new user name", renamed, true, "new", "grace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bodies_.clear();
    store(host_, c.stored);
    auto r = refresh(entry_);
    ASSERT_OK(r);
    EXPECT_EQ(bodies_.size(), c.want_request ? 1u : 0u);
    EXPECT_EQ(r->oauth_token, c.want_token);
    EXPECT_EQ(r->user, c.want_user);
    EXPECT_EQ(*config::LoadHosts(manifest_.cli)->Get(host_), *r);
  }
}

TEST_F(TokenRefresh, LoggedOutOrUnreadableFileSendsNothing) {
  auto hosts = config::LoadHosts(manifest_.cli);
  ASSERT_TRUE(hosts->Delete(host_));
  ASSERT_TRUE(hosts->Save());
  auto gone = refresh(entry_);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().Message(),
            "not authenticated to " + host_ + " (run: telvio auth login --hostname " + host_ + ")");

  testing::WriteFile(dir_.Join("hosts.yml"), "{not yaml");
  auto unreadable = refresh(entry_);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().Message().starts_with("parse " + dir_.Join("hosts.yml") + ": "))
      << unreadable.error().Message();
  EXPECT_TRUE(bodies_.empty());
}

TEST_F(TokenRefresh, TransportFailureIsReturned) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing::UnusedPort());
  store(dead, entry_);
  auto r = refreshHostAuth(http::Context::Background(), manifest_, dead, false, entry_, now);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("POST " + dead + "/oauth/refresh: ")) << r.error().Message();
}

// A token endpoint that rotates refresh tokens, accepts each one once, and answers slowly, so
// that refreshes started together overlap.
class RotatingTokenServer {
 public:
  explicit RotatingTokenServer(std::string prefix) : prefix_(std::move(prefix)) {
    server_.Routes().Post("/oauth/refresh", [this](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::lock_guard lock(mu_);
      auto doc = nlohmann::json::parse(req.body);
      if (doc.value("refresh_token", "") != current_) {
        res.status = 400;
        res.set_content(R"({"error":"invalid_grant"})", "application/json");
        return;
      }
      ++rotations_;
      current_ = prefix_ + "-rt-" + std::to_string(rotations_);
      nlohmann::json answer = {{"access_token", prefix_ + "-at-" + std::to_string(rotations_)},
                               {"refresh_token", current_},
                               {"expires_in", 3600}};
      res.set_content(answer.dump(), "application/json");
    });
    server_.Start();
  }
  std::string URL() const { return server_.URL(); }
  size_t Requests() const { return server_.RequestCount(); }
  std::string Current() {
    std::lock_guard lock(mu_);
    return current_;
  }

 private:
  std::string prefix_;
  std::mutex mu_;
  std::string current_ = "rt-old";
  int rotations_ = 0;
  testing::TestServer server_;
};

// Runs each call on its own thread, all at once, and waits for them.
std::vector<base::Result<config::HostEntry>> concurrently(
    const std::vector<std::function<base::Result<config::HostEntry>()>>& calls) {
  std::vector<std::optional<base::Result<config::HostEntry>>> results(calls.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < calls.size(); ++i) threads.emplace_back([&, i] { results[i] = calls[i](); });
  for (auto& t : threads) t.join();
  std::vector<base::Result<config::HostEntry>> out;
  for (auto& r : results) out.push_back(std::move(*r));
  return out;
}

TEST_F(TokenRefresh, ConcurrentRefreshesOfTwoHostsKeepBothRotatedTokens) {
  RotatingTokenServer a("a"), b("b");
  store(a.URL(), entry_);
  store(b.URL(), entry_);
  auto results = concurrently({
      [&] { return refreshHostAuth(http::Context::Background(), manifest_, a.URL(), false, entry_, now); },
      [&] { return refreshHostAuth(http::Context::Background(), manifest_, b.URL(), false, entry_, now); },
  });
  for (const auto& r : results) ASSERT_OK(r);
  auto hosts = config::LoadHosts(manifest_.cli);
  ASSERT_TRUE(hosts);
  EXPECT_EQ(hosts->Get(a.URL())->oauth_refresh_token, a.Current());
  EXPECT_EQ(hosts->Get(b.URL())->oauth_refresh_token, b.Current());
  EXPECT_EQ(hosts->Get(a.URL())->oauth_token, "a-at-1");
  EXPECT_EQ(hosts->Get(b.URL())->oauth_token, "b-at-1");
}

TEST_F(TokenRefresh, ConcurrentRefreshesOfOneHostSpendTheRefreshTokenOnce) {
  RotatingTokenServer a("a");
  store(a.URL(), entry_);
  auto refreshA = [&] { return refreshHostAuth(http::Context::Background(), manifest_, a.URL(), false, entry_, now); };
  auto results = concurrently({refreshA, refreshA, refreshA});
  for (const auto& r : results) {
    ASSERT_OK(r);
    EXPECT_EQ(r->oauth_token, "a-at-1");
  }
  EXPECT_EQ(a.Requests(), 1u);
  EXPECT_EQ(config::LoadHosts(manifest_.cli)->Get(a.URL())->oauth_refresh_token, "a-rt-1");
}

}  // namespace
}  // namespace quarn::runtime
