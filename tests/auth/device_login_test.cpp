// The device login against a loopback server that plays each state, on a clock that never waits.
#include "auth/device_login.h"

#include <gtest/gtest.h>

#include <sstream>

#include "device_server.h"
#include "harness.h"
#include "runtime/errors.h"
#include "support/result_assert.h"

namespace quarn::auth {
namespace {

using std::chrono::seconds;
using testing::DeviceServer;
using testing::FakeClock;
using testing::Reply;

constexpr const char* kPending400 = R"({"error":"authorization_pending"})";
constexpr const char* kToken =
    R"({"access_token":"at","refresh_token":"rt","expires_in":3600,"user":{"email":"ada@example.com","name":"Ada"}})";

class Poll : public ::testing::Test {
 protected:
  base::Result<DeviceTokenAnswer> poll(int64_t interval, int64_t expires_in) {
    return pollOAuthDeviceToken(http::Context::Background(), server_.URL(), "/device/token", "dc-1", interval,
                                expires_in, false, clock_.Get());
  }
  std::vector<seconds> waits(std::initializer_list<int> s) {
    std::vector<seconds> out;
    for (int v : s) out.emplace_back(v);
    return out;
  }

  DeviceServer server_;
  FakeClock clock_;
};

TEST_F(Poll, PendingThenToken) {
  server_.SetPolls({{400, kPending400}, {400, kPending400}, {200, kToken}});
  auto token = poll(5, 600);
  ASSERT_OK(token);
  EXPECT_EQ(token->access_token, "at");
  EXPECT_EQ(token->refresh_token, "rt");
  EXPECT_EQ(token->expires_in, 3600);
  EXPECT_EQ(server_.PollCount(), 3);
  EXPECT_EQ(clock_.sleeps, waits({5, 5}));
  auto requests = server_.Server().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().body, R"({"device_code":"dc-1"})");
}

TEST_F(Poll, SlowDownLengthensEveryLaterWait) {
  server_.SetPolls({{200, R"({"status":"slow_down"})"},
                    {400, R"({"error":"slow_down"})"},
                    {200, R"({"status":"pending"})"},
                    {200, kToken}});
  ASSERT_TRUE(poll(5, 600));
  EXPECT_EQ(clock_.sleeps, waits({10, 15, 15}));
}

TEST_F(Poll, DefaultsForMissingIntervalAndExpiry) {
  server_.SetPolls({{200, R"({"status":"authorization_pending"})"}});
  auto token = poll(0, 0);
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().Message(), "oauth login expired");
  // Every 5 seconds for 600 seconds: polls at 0, 5, ..., 600.
  EXPECT_EQ(server_.PollCount(), 121);
  EXPECT_EQ(clock_.sleeps.front(), seconds(5));
}

TEST_F(Poll, AnswersWithoutStateKeepPollingUntilTheDeadline) {
  server_.SetPolls({{200, "{}"}});
  auto token = poll(5, 10);
  ASSERT_FALSE(token);
  EXPECT_EQ(token.error().Message(), "oauth login expired");
  EXPECT_EQ(server_.PollCount(), 3);  // at 0, 5 and 10; the deadline is only passed at 15
  EXPECT_EQ(clock_.sleeps, waits({5, 5, 5}));
}

TEST_F(Poll, FinalStates) {
  struct Case {
    Reply reply;
    std::string want;  // "http:" prefix: the wrapped HTTP error of that status
  };
  const Case cases[] = {
      {{200, R"({"status":"denied"})"}, "oauth login denied"},
      {{400, R"({"error":"access_denied"})"}, "oauth login denied"},
      {{400, R"({"error":"expired_token"})"}, "oauth login expired"},
      {{200, R"({"status":"expired"})"}, "oauth login expired"},
      {{200, R"({"status":"weird"})"}, R"(oauth login failed with status "weird")"},
      {{200, R"({"status":"Pending"})"}, R"(oauth login failed with status "Pending")"},
      {{200, R"({"status":"","error":"denied"})"}, "oauth login denied"},
      {{200, ""}, "decode oauth token response: empty response"},
      {{200, R"({"status":1})"}, "decode oauth token response: status: expected a string, got number"},
      {{400, R"({"status":"weird"})"}, "http:400"},
      {{400, "{}"}, "http:400"},
      {{400, "not json"}, "http:400"},
      {{500, ""}, "http:500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    server_.SetPolls({c.reply});
    auto token = poll(5, 600);
    ASSERT_FALSE(token);
    if (c.want.starts_with("http:")) {
      const std::string status = c.want.substr(5);
      EXPECT_EQ(token.error().Message(),
                "poll oauth login: POST " + server_.URL() + "/device/token: HTTP " + status + ": " + c.reply.body);
      EXPECT_EQ(runtime::ClassifyError(token.error())->ExitCode(), 3);
    } else {
      EXPECT_EQ(token.error().Message(), c.want);
      EXPECT_EQ(runtime::ClassifyError(token.error())->ExitCode(), 1);
    }
  }
  auto bad = [&] {
    server_.SetPolls({{200, "not json"}});
    return poll(5, 600);
  }();
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Message().starts_with("decode oauth token response: parse error")) << bad.error().Message();
}

TEST_F(Poll, AnAccessTokenWinsWhateverTheStatus) {
  server_.SetPolls({{400, R"({"access_token":"late","status":"denied"})"}});
  auto token = poll(5, 600);
  ASSERT_OK(token);
  EXPECT_EQ(token->access_token, "late");
}

TEST_F(Poll, TransportFailure) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(::quarn::testing::UnusedPort());
  auto token =
      pollOAuthDeviceToken(http::Context::Background(), dead, "/device/token", "dc", 5, 600, false, clock_.Get());
  ASSERT_FALSE(token);
  EXPECT_TRUE(token.error().Message().starts_with("poll oauth login: POST " + dead + "/device/token: "))
      << token.error().Message();
}

TEST_F(Poll, CancellationDuringAWaitEndsTheLogin) {
  server_.SetPolls({{200, R"({"status":"pending"})"}});
  auto [ctx, cancel] = http::Context::Background().WithCancel();
  Clock clock = clock_.Get();
  clock.sleep = [cancel = cancel](const http::Context& c, std::chrono::nanoseconds d) {
    cancel();
    return http::SleepContext(c, d);
  };
  auto token = pollOAuthDeviceToken(ctx, server_.URL(), "/device/token", "dc", 5, 600, false, clock);
  ASSERT_FALSE(token);
  EXPECT_TRUE(token.error().Is(http::ErrCanceled())) << token.error().Message();
  EXPECT_EQ(server_.PollCount(), 1);
}

class DeviceLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    auto m = testing::LoadManifest(testing::kDeviceManifest);
    auth_ = m->auth;
  }
  base::Result<config::HostEntry> login(const std::string& provider = "") {
    return oauthDeviceLogin(http::Context::Background(), err_, auth_, server_.URL(), provider, false, clock_.Get());
  }

  DeviceServer server_;
  FakeClock clock_;
  config::AuthInfo auth_;
  std::ostringstream err_;
};

TEST_F(DeviceLogin, SuccessBuildsTheEntry) {
  server_.SetPolls({{400, kPending400}, {200, kToken}});
  auto entry = login(" github ");
  ASSERT_OK(entry);
  EXPECT_EQ(err_.str(), "Open this URL to authenticate: https://example.test/device\nCode: ABCD-EFGH\n");
  config::HostEntry want;
  want.auth_type = "bearer";
  want.login_type = "oauth_device";
  want.login_provider = "github";
  want.oauth_token = "at";
  want.oauth_refresh_token = "rt";
  want.oauth_expires_at = 1'700'000'000 + 5 + 3600;  // one wait, then the token's lifetime
  want.user = "ada@example.com";
  EXPECT_EQ(*entry, want);
  auto requests = server_.Server().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().body, "{\"hostname\":\"" + server_.URL() + "\",\"provider\":\"github\"}");
}

TEST_F(DeviceLogin, UserNameFallsBackToTheNameAndExpiryMayBeUnknown) {
  server_.SetPolls({{200, R"({"access_token":"at","expires_in":0,"user":{"email":"","name":"Ada"}})"}});
  auto entry = login("   ");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->user, "Ada");
  EXPECT_EQ(entry->oauth_expires_at, 0);
  EXPECT_EQ(entry->oauth_refresh_token, "");
  EXPECT_EQ(entry->login_provider, "");
  EXPECT_EQ(server_.Server().Requests().front().body, "{\"hostname\":\"" + server_.URL() + "\"}");

  server_.SetPolls({{200, R"({"access_token":"at"})"}});
  auto no_user = login();
  ASSERT_TRUE(no_user);
  EXPECT_EQ(no_user->user, "");
}

TEST_F(DeviceLogin, StartAnswers) {
  struct Case {
    Reply start;
    std::string want_err;    // printed lines
    std::string want_error;  // "" for success
  };
  const Case cases[] = {
      {{200, R"({"device_code":"d","verification_uri":"https://u","verification_uri_complete":"https://u?c=1",
"user_code":"C"})"},
       "Open this URL to authenticate: https://u?c=1\nCode: C\n",
       ""},
      {{200, R"({"device_code":"d","verification_uri":"https://u"})"},
       "Open this URL to authenticate: https://u\n",
       ""},
      {{200, R"({"device_code":"d","user_code":"C"})"}, "", "oauth start response missing verification_uri"},
      {{200, R"({"verification_uri":"https://u"})"}, "", "oauth start response missing device_code"},
      {{200, R"({"device_code":5})"}, "", "decode oauth start response: device_code: expected a string, got number"},
      {{200, R"({"device_code":"d","interval":"5"})"},
       "",
       "decode oauth start response: interval: expected an integer, got string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.body);
    err_.str("");
    server_.SetStart(c.start);
    server_.SetPolls({{200, kToken}});
    auto entry = login();
    EXPECT_EQ(err_.str(), c.want_err);
    if (c.want_error.empty()) {
      EXPECT_OK(entry);
    } else {
      ASSERT_FALSE(entry);
      EXPECT_EQ(entry.error().Message(), c.want_error);
    }
  }
}

TEST_F(DeviceLogin, FailedStartIsAnAPIError) {
  server_.SetStart({503, R"({"message":"down"})"});
  auto entry = login();
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().Message(),
            "start oauth login: POST " + server_.URL() + "/device/start: HTTP 503: {\"message\":\"down\"}");
  EXPECT_EQ(runtime::ClassifyError(entry.error())->ExitCode(), 3);
}

TEST_F(DeviceLogin, NeedsTheLoginBlock) {
  auth_.login.reset();
  auto entry = login();
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error().Message(), "auth.login with type oauth_device is required for --auth-type oauth");
  EXPECT_EQ(server_.Server().RequestCount(), 0u);
}

}  // namespace
}  // namespace quarn::auth
