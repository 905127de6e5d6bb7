#include "runtime/polling.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "http/client.h"
#include "http/host_name.h"
#include "recording_sink.h"
#include "runtime/errors.h"
#include "runtime/progress.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::runtime {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using testing::TestServer;

const http::Context kCtx = http::Context::Background();

// A server, a fake clock that only the recorded sleeps move, and a progress recorder.
class PollTest : public ::testing::Test {
 protected:
  PollTest() {
    options_.sleep = [this](nanoseconds d) {
      sleeps_.push_back(d);
      now_ += d;
    };
    settings_.now = [this] { return now_; };
    settings_.progress = &sink_;
  }

  base::Result<std::string> poll(const std::string& location) {
    return PollUntilDone(kCtx, {.host = server_.URL(), .options = options_}, server_.URL() + "/api/v1/start", location,
                         settings_);
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  // Serves `path` with 202 (and `location`, "{base}" standing for the server's URL)
  // `accepted` times, then 200 with `done`.
  void serve(const std::string& path, int accepted, std::string done = R"({"id":7})", std::string location = "") {
    auto calls = std::make_shared<int>(0);
    server_.Routes().Get(path, [=, this](const httplib::Request&, httplib::Response& res) {
      if ((*calls)++ < accepted) {
        res.status = 202;
        if (!location.empty()) res.set_header("Location", base::ReplaceAll(location, "{base}", server_.URL()));
        return res.set_content(R"({"status":"running"})", "application/json");
      }
      res.set_content(done, "application/json");
    });
  }

  TestServer server_;
  http::HostOptions options_;
  PollSettings settings_;
  RecordingSink sink_;
  std::chrono::steady_clock::time_point now_{};
  std::vector<nanoseconds> sleeps_;
};

TEST_F(PollTest, PollsUntilTheAnswerIsNot202WithDoublingWaits) {
  serve("/ops/7", 2, R"({"id":7,"n":9007199254740993})");
  server_.Start();

  auto body = poll("/ops/7");
  ASSERT_OK(body);
  EXPECT_EQ(*body, R"({"id":7,"n":9007199254740993})");
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /ops/7", "GET /ops/7", "GET /ops/7"}));
  EXPECT_EQ(sleeps_, (std::vector<nanoseconds>{1s, 2s}));
}

TEST_F(PollTest, WaitsDoubleUpToThirtySeconds) {
  serve("/ops/1", 8);
  server_.Start();

  ASSERT_TRUE(poll("/ops/1"));
  EXPECT_EQ(sleeps_, (std::vector<nanoseconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
}

TEST_F(PollTest, A202WithLocationMovesThePolling) {
  serve("/ops/1", 1, "", "/ops/2?step=2");
  serve("/ops/2", 1, "", "{base}/ops/3");
  serve("/ops/3", 1, R"({"done":true})");
  server_.Start();

  auto body = poll("/ops/1");
  ASSERT_OK(body);
  EXPECT_EQ(*body, R"({"done":true})");
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /ops/1", "GET /ops/2?step=2", "GET /ops/3", "GET /ops/3"}));
}

TEST_F(PollTest, AbsoluteLocationOnTheSameOriginUsesItsPathAndQuery) {
  serve("/ops/9", 0, "done");
  server_.Start();

  for (const std::string& location :
       {server_.URL() + "/ops/9?x=1#frag", "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/ops/9"}) {
    auto body = poll(location);
    ASSERT_OK(body) << location;
    EXPECT_EQ(*body, "done");
  }
  EXPECT_EQ(targets(), (std::vector<std::string>{"GET /ops/9?x=1", "GET /ops/9"}));
}

TEST_F(PollTest, OtherOriginsAreRefusedBeforeAnythingIsSent) {
  server_.Start();
  const std::string port = std::to_string(server_.Port());
  const std::string other_port = std::to_string(testing::UnusedPort());
  const std::vector<std::string> locations = {
      "http://other.example/ops/1",
      "//other.example/ops/1",
      "http://127.0.0.1:" + other_port + "/ops/1",
      "http://127.0.0.1/ops/1",
      "https://127.0.0.1:" + port + "/ops/1",
      "http://localhost:" + port + "/ops/1",
      "mailto:ops@127.0.0.1",
  };
  for (const std::string& location : locations) {
    auto body = poll(location);
    ASSERT_FALSE(body) << location;
    EXPECT_EQ(body.error().Message(), "cross-host polling location \"" + location + "\"");
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(PollTest, ALaterLocationOnAnotherHostIsRefused) {
  serve("/ops/1", 1, "", "https://evil.example/ops/1");
  server_.Start();

  auto body = poll("/ops/1");
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().Message(), R"(cross-host polling location "https://evil.example/ops/1")");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// Hostile status locations: each resolves against the URL of the request that returned
// it, and the credential only ever reaches the host's own origin.
TEST(PollUntilDone, LocationsResolveAgainstTheRequestAndStayOnTheOrigin) {
  TestServer server;
  server.Routes().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("done", "text/plain"); });
  server.Start();
  const std::string url = server.URL();
  const std::string port = std::to_string(server.Port());
  struct Case {
    std::string host;
    std::string from;
    std::string location;
    std::string want_target;  // "" = refused as cross-host, nothing sent
  };
  const Case cases[] = {
      {url, url + "/api/v1/x", "1/steal", "/api/v1/1/steal"},
      {url, url + "/api/v1/x", "@localhost/steal", "/api/v1/@localhost/steal"},
      {url, url + "/api/v1/x", ".evil.example/x", "/api/v1/.evil.example/x"},
      {url, url + "/api/v1/x", "ops/7", "/api/v1/ops/7"},
      {url, url + "/api/v1/x", "?step=2", "/api/v1/x?step=2"},
      {url, url + "/api/v1/x", "//other.example/x", ""},
      {url, url + "/api/v1/x", "//127.0.0.1:" + port + "/ops/1", "/ops/1"},
      {url, url + "/api/v1/x", "http://user:pw@127.0.0.1:" + port + "/ops/1#frag", "/ops/1"},
      {url + "/base", url + "/base/api/v1/x", url + "/ops/7", "/ops/7"},
      {url + "/base", url + "/base/api/v1/x", "/base/ops/7", "/base/ops/7"},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    http::HostOptions options;
    options.auth = std::make_shared<http::BearerAuth>("secret-token");
    auto body = PollUntilDone(kCtx, {.host = c.host, .options = options}, c.from, c.location);
    const auto requests = server.Requests();
    if (c.want_target.empty()) {
      ASSERT_FALSE(body) << c.location;
      EXPECT_EQ(body.error().Message(), "cross-host polling location " + base::Quote(c.location));
      EXPECT_EQ(requests.size(), seen) << c.location;
      continue;
    }
    ASSERT_OK(body) << c.location;
    ASSERT_EQ(requests.size(), seen + 1) << c.location;
    EXPECT_EQ(requests.back().target, c.want_target) << c.location;
    EXPECT_EQ(requests.back().Header("Authorization"), "Bearer secret-token") << c.location;
    seen = requests.size();
  }
}

// Answers 200 to everything and remembers the URLs it was asked for.
struct RecordingTransport : http::Transport {
  std::vector<std::string> urls;
  base::Result<http::Response> RoundTrip(const http::Context&, const http::Request& req) override {
    urls.push_back(req.url);
    http::Response r;
    r.status_code = 200;
    r.status = "200 OK";
    r.body = "ok";
    return r;
  }
};

TEST(PollUntilDone, DefaultPortsCountAsWritten) {
  struct Case {
    const char* host;
    const char* location;
    const char* want_url;  // nullptr: refused as cross-host
  };
  const Case cases[] = {
      {"example.com", "https://example.com:443/ops/1", "https://example.com:443/ops/1"},
      {"example.com", "HTTPS://EXAMPLE.com/ops/1?a=b", "https://EXAMPLE.com/ops/1?a=b"},
      {"example.com:443", "https://example.com/ops/1", "https://example.com/ops/1"},
      {"http://example.com", "http://example.com:80/ops/1", "http://example.com:80/ops/1"},
      {"http://example.com:8080", "http://example.com:8080", "http://example.com:8080/"},
      {"example.com", "https://example.com:8443/ops/1", nullptr},
      {"example.com", "http://example.com:443/ops/1", nullptr},
      {"http://example.com", "http://example.com:443/ops/1", nullptr},
      {"example.com:8443", "https://example.com/ops/1", nullptr},
  };
  for (const Case& c : cases) {
    auto transport = std::make_shared<RecordingTransport>();
    http::HostOptions options;
    options.transport = transport;
    auto base = http::BaseURL(c.host);
    auto body = PollUntilDone(kCtx, {.host = c.host, .options = options}, (base ? *base : std::string()) + "/start",
                              c.location);
    if (c.want_url == nullptr) {
      ASSERT_FALSE(body) << c.host << " " << c.location;
      EXPECT_EQ(body.error().Message(), std::string("cross-host polling location \"") + c.location + "\"");
      EXPECT_TRUE(transport->urls.empty());
      continue;
    }
    ASSERT_OK(body) << c.host << " " << c.location;
    EXPECT_EQ(transport->urls, std::vector<std::string>{c.want_url}) << c.host << " " << c.location;
  }
}

TEST(PollUntilDone, UnreadableLocationsAndHosts) {
  struct Case {
    const char* host;
    const char* location;
    const char* want;
  };
  const Case cases[] = {
      {"", "/ops/1", "empty hostname"},
      {"example.com", "a:b/c", "cross-host polling location \"a:b/c\""},
      {"example.com", "ops:1/x", "cross-host polling location \"ops:1/x\""},
      {"example.com", "http:other/x",
       R"(parse polling location: parse "http:other/x": unsupported number of slashes following scheme)"},
      {"example.com", "/ops/1\n", R"(parse polling location: parse "/ops/1\n": bad path)"},
      {"example.com", "https://example.com:x/ops",
       R"(parse polling location: parse "https://example.com:x/ops": port number was not a decimal number between 0 and 65535)"},
      {"example.com", "https://[::1/ops", R"(parse polling location: parse "https://[::1/ops": bad IPv6 address)"},
      {"example.com", "/ops/%zz", R"(parse polling location: parse "/ops/%zz": invalid escape "%zz")"},
      {"example.com", "/ops/1?next=%2", R"(parse polling location: parse "/ops/1?next=%2": invalid escape "%2")"},
      {"example.com", "/ops/%", R"(parse polling location: parse "/ops/%": invalid escape "%")"},
  };
  for (const Case& c : cases) {
    auto transport = std::make_shared<RecordingTransport>();
    http::HostOptions options;
    options.transport = transport;
    auto base = http::BaseURL(c.host);
    auto body = PollUntilDone(kCtx, {.host = c.host, .options = options}, (base ? *base : std::string()) + "/start",
                              c.location);
    ASSERT_FALSE(body) << c.location;
    EXPECT_EQ(body.error().Message(), c.want);
    EXPECT_TRUE(transport->urls.empty());
  }
}

TEST_F(PollTest, A404EndsTheWaitWithTheHTTPError) {
  serve("/ops/1", 1, "", "/ops/gone");
  server_.Routes().Get("/ops/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"error":"operation not found"})", "application/json");
  });
  server_.Start();

  auto body = poll("/ops/1");
  ASSERT_FALSE(body);
  const auto* http = body.error().As<http::HTTPError>();
  ASSERT_NE(http, nullptr) << body.error().Message();
  EXPECT_EQ(http->Status(), 404);
  EXPECT_EQ(http->Method(), "GET");
  EXPECT_EQ(http->URL(), server_.URL() + "/ops/gone");
  EXPECT_EQ(ClassifyError(body.error())->ExitCode(), 3);
  EXPECT_EQ(sleeps_, std::vector<nanoseconds>{1s});
}

TEST_F(PollTest, GivesUpAfterTheLimit) {
  serve("/ops/1", 1000);
  server_.Start();

  struct Case {
    nanoseconds timeout;
    size_t want_polls;
    const char* want;
  };
  // Polls start at 0, 1, 3, 7, 15, 31, 61, ... seconds; one starting exactly at the limit is made.
  const Case cases[] = {
      {0s, 14, "polling timed out after 5m0s"}, {-1s, 14, "polling timed out after 5m0s"},
      {3s, 3, "polling timed out after 3s"},    {2500ms, 2, "polling timed out after 2.5s"},
      {10s, 4, "polling timed out after 10s"},
  };
  for (const Case& c : cases) {
    const size_t before = server_.RequestCount();
    sleeps_.clear();
    settings_.timeout = c.timeout;
    auto body = poll("/ops/1");
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().Message(), c.want);
    EXPECT_EQ(server_.RequestCount() - before, c.want_polls) << c.want;
    EXPECT_EQ(sleeps_.size(), c.want_polls) << "waits are not shortened to fit the limit";
  }
}

TEST_F(PollTest, CancellationDuringAWaitEndsThePolling) {
  auto [ctx, cancel] = kCtx.WithCancel();
  options_.sleep = [&, cancel = cancel](nanoseconds d) {
    sleeps_.push_back(d);
    cancel();
  };
  serve("/ops/1", 5);
  server_.Start();

  auto body =
      PollUntilDone(ctx, {.host = server_.URL(), .options = options_}, server_.URL() + "/", "/ops/1", settings_);
  ASSERT_FALSE(body);
  EXPECT_TRUE(body.error().Is(http::ErrCanceled())) << body.error().Message();
  EXPECT_EQ(body.error().Message(), "canceled") << "the context's own error, not a failed next poll";
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(sink_.events.back(), "<clear>");
}

TEST_F(PollTest, WithoutASleepHookTheWaitWatchesTheContext) {
  auto [ctx, cancel] = kCtx.WithCancel();
  serve("/ops/1", 5);
  server_.Start();
  options_.sleep = nullptr;
  // Cancels once the first answer is out, while the poller sleeps its first second.
  std::thread canceller([this, cancel = cancel] {
    while (server_.RequestCount() == 0) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(200ms);
    cancel();
  });

  const auto start = std::chrono::steady_clock::now();
  auto body =
      PollUntilDone(ctx, {.host = server_.URL(), .options = options_}, server_.URL() + "/", "/ops/1", settings_);
  canceller.join();
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().Message(), "canceled");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "the one-second wait was not cut short";
}

TEST_F(PollTest, ProgressShowsPollsAndTimeAndIsCleared) {
  serve("/ops/1", 3);
  serve("/ops/2", 2);
  server_.Start();

  ASSERT_TRUE(poll("/ops/1"));
  EXPECT_EQ(sink_.events, (std::vector<std::string>{"waiting for the operation: 1 poll, 0s elapsed",
                                                    "waiting for the operation: 2 polls, 1s elapsed",
                                                    "waiting for the operation: 3 polls, 3s elapsed", "<clear>"}));

  sink_.events.clear();
  std::ostringstream trace;
  options_.debug = true;
  options_.err = &trace;
  ASSERT_TRUE(poll("/ops/2"));
  EXPECT_EQ(sleeps_.size(), 5u);
  EXPECT_TRUE(sink_.events.empty()) << "debug traces own standard error";
  EXPECT_NE(trace.str(), "");
}

}  // namespace
}  // namespace quarn::runtime
