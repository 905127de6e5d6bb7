#include "http/retry.h"

#include <sstream>

#include <gtest/gtest.h>

#include "http/errors.h"
#include "http/client.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

using namespace std::chrono_literals;
using testing::TestServer;

const Context kCtx = Context::Background();

Response response(int code, std::string retry_after = "") {
  Response r;
  r.status_code = code;
  r.status = std::to_string(code) + " " + std::string(StatusText(code));
  if (!retry_after.empty()) r.header.Set("Retry-After", retry_after);
  return r;
}

TEST(RetryBackoff, RetryAfterInRangeElseExponential) {
  struct Case {
    int attempt;
    std::optional<std::string> retry_after;  // nullopt: no previous response
    std::chrono::nanoseconds want;
  };
  const Case cases[] = {
      {1, std::nullopt, 1s},   {2, std::nullopt, 2s}, {3, std::nullopt, 4s},   {5, std::nullopt, 16s},
      {1, "", 1s},             {1, "7", 7s},          {3, "7", 7s},            {1, "1", 1s},
      {1, "300", 300s},        {1, "301", 1s},        {2, "0", 2s},            {1, "-5", 1s},
      {1, "+7", 7s},           {1, "7.5", 1s},        {1, " 7", 1s},           {3, "Wed, 21 Oct 2015 07:28:00 GMT", 4s},
  };
  for (const auto& c : cases) {
    std::optional<Response> prev;
    if (c.retry_after) prev = response(429, *c.retry_after);
    EXPECT_EQ(retryBackoff(c.attempt, prev ? &*prev : nullptr), c.want)
        << c.attempt << " " << c.retry_after.value_or("<none>");
  }
}

TEST(RetryableStatus, OnlyTransientOnes) {
  for (int s : {429, 500, 502, 503, 504}) EXPECT_TRUE(isRetryableStatus(s)) << s;
  for (int s : {200, 301, 400, 401, 404, 408, 501, 505, 599}) EXPECT_FALSE(isRetryableStatus(s)) << s;
}

// Answers from a script, one entry per attempt, and records what it was sent.
struct Scripted : Transport {
  std::vector<base::Result<Response>> script;
  std::vector<Request> seen;
  base::Result<Response> RoundTrip(const Context&, const Request& req) override {
    seen.push_back(req);
    auto next = script.at(seen.size() - 1);
    return next;
  }
};

struct Recorder {
  std::vector<std::chrono::nanoseconds> waits;
  SleepFunc Func() {
    return [this](std::chrono::nanoseconds d) { waits.push_back(d); };
  }
};

TEST(RetryTransport, PolicyByMethodAndStatus) {
  struct Case {
    std::string name;
    std::string method;
    int max_retries;
    bool safe_only;
    std::vector<int> statuses;
    size_t want_attempts;
    int want_status;
  };
  const Case cases[] = {
      {"get 503 then 200", "GET", 3, true, {503, 200}, 2, 200},
      {"get 503 four times", "GET", 3, true, {503, 503, 503, 503}, 4, 503},
      {"head and options are safe", "HEAD", 3, true, {502, 504, 200}, 3, 200},
      {"options", "OPTIONS", 3, true, {429, 200}, 2, 200},
      {"post not retried by default", "POST", 3, true, {503, 503, 503, 200}, 1, 503},
      {"lower-case get is not safe", "get", 3, true, {503, 200}, 1, 503},
      {"501 never retried", "GET", 3, true, {501, 200}, 1, 501},
      {"404 never retried", "GET", 3, true, {404, 200}, 1, 404},
      {"explicit retries cover post", "POST", 2, false, {503, 500, 503}, 3, 503},
      {"explicit retries succeed", "PATCH", 5, false, {429, 200}, 2, 200},
  };
  for (const auto& c : cases) {
    auto inner = std::make_shared<Scripted>();
    for (int s : c.statuses) inner->script.push_back(response(s));
    Recorder rec;
    retryTransport t(inner, {c.max_retries, rec.Func(), false, c.safe_only, nullptr});
    auto r = t.RoundTrip(kCtx, Request{c.method, "http://h/", {}, std::nullopt});
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status_code, c.want_status) << c.name;
    EXPECT_EQ(inner->seen.size(), c.want_attempts) << c.name;
    EXPECT_EQ(rec.waits.size(), c.want_attempts - 1) << c.name;
  }
}

TEST(RetryTransport, TransportErrorsAreNotRetried) {
  auto inner = std::make_shared<Scripted>();
  inner->script.push_back(base::Fail("connection refused"));
  Recorder rec;
  retryTransport t(inner, {3, rec.Func(), false, true, nullptr});
  auto r = t.RoundTrip(kCtx, Request{"GET", "http://h/", {}, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "connection refused");
  EXPECT_EQ(inner->seen.size(), 1u);
  EXPECT_TRUE(rec.waits.empty());
}

TEST(RetryTransport, BodyIsSentAgainOnEveryAttempt) {
  auto inner = std::make_shared<Scripted>();
  inner->script = {response(503), response(503), response(201)};
  Recorder rec;
  retryTransport t(inner, {3, rec.Func(), false, false, nullptr});
  ASSERT_TRUE(t.RoundTrip(kCtx, Request{"POST", "http://h/", {}, std::string("payload")}));
  ASSERT_EQ(inner->seen.size(), 3u);
  for (const auto& req : inner->seen) EXPECT_EQ(req.body, "payload");
}

TEST(RetryTransport, DebugLines) {
  auto inner = std::make_shared<Scripted>();
  inner->script = {response(429, "7"), response(503, "Wed, 21 Oct 2015 07:28:00 GMT"), response(502), response(200)};
  Recorder rec;
  std::ostringstream out;
  retryTransport t(inner, {3, rec.Func(), true, true, &out});
  ASSERT_TRUE(t.RoundTrip(kCtx, Request{"GET", "http://h/", {}, std::nullopt}));
  EXPECT_EQ(out.str(),
            "[retry 1/3] 429 Too Many Requests - waiting 7s (Retry-After=7)\n"
            "[retry 2/3] 503 Service Unavailable - waiting 2s (Retry-After=Wed, 21 Oct 2015 07:28:00 GMT)\n"
            "[retry 3/3] 502 Bad Gateway - waiting 4s (backoff)\n");
  EXPECT_EQ(rec.waits, (std::vector<std::chrono::nanoseconds>{7s, 2s, 4s}));

  // The server's reason phrase and header reach a terminal escaped.
  Response hostile = response(503, "\x1b[2J");
  hostile.status = "503 \x1b]0;owned\x07";
  inner->script = {hostile, response(200)};
  inner->seen.clear();
  out.str("");
  ASSERT_TRUE(t.RoundTrip(kCtx, Request{"GET", "http://h/", {}, std::nullopt}));
  EXPECT_EQ(out.str(), "[retry 1/3] 503 \\x1b]0;owned\\a - waiting 1s (Retry-After=\\x1b[2J)\n");
}

TEST(RetryTransport, AWaitThatWouldEndPastTheDeadlineIsNotTaken) {
  const auto now = Context::Clock::now();
  struct Case {
    Context ctx;
    std::vector<Response> script;
    std::vector<std::chrono::nanoseconds> waits;
    int status;
    std::string gave_up;
  };
  const Case cases[] = {
      {kCtx.WithTimeout(1s), {response(429, "7"), response(200)}, {}, 429,
       "gave up: Retry-After 7s is beyond the 1s limit"},
      {kCtx.WithTimeout(1s), {response(503), response(200)}, {}, 503, "gave up: backoff 1s would end past the 1s limit"},
      {kCtx.WithTimeout(3s), {response(503), response(503), response(502), response(200)}, {1s, 2s}, 502,
       "gave up: backoff 4s is beyond the 3s limit"},
      {kCtx.WithDeadline(now + 1s), {response(429, "7"), response(200)}, {}, 429,
       "gave up: Retry-After 7s would end past the deadline"},
      {kCtx.WithTimeout(10s), {response(429, "7"), response(200)}, {7s}, 200, ""},
  };
  for (const Case& c : cases) {
    auto inner = std::make_shared<Scripted>();
    for (const Response& r : c.script) inner->script.push_back(r);
    Recorder rec;
    retryTransport t(inner, {3, rec.Func(), false, true, nullptr});
    auto r = t.RoundTrip(c.ctx, Request{"GET", "http://h/", {}, std::nullopt});
    ASSERT_TRUE(r) << c.gave_up;
    EXPECT_EQ(r->status_code, c.status) << c.gave_up;
    EXPECT_EQ(r->gave_up, c.gave_up);
    EXPECT_EQ(rec.waits, c.waits) << c.gave_up;
  }
}

// Real exchanges through Send: one route per scripted sequence of statuses.
class RetryExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      const auto& seq = scripts_.at(req.path);
      const size_t i = std::min(hits_[req.path]++, seq.size() - 1);
      res.status = seq[i].first;
      if (!seq[i].second.empty()) res.set_header("Retry-After", seq[i].second);
      res.set_content("attempt " + std::to_string(i + 1), "text/plain");
    };
    for (const auto& [path, seq] : scripts_) {
      server_.Routes().Get(path, scripted);
      server_.Routes().Post(path, scripted);
    }
    server_.Start();
    opts_.sleep = rec_.Func();
  }
  std::map<std::string, std::vector<std::pair<int, std::string>>> scripts_{
      {"/503x4", {{503, ""}, {503, ""}, {503, ""}, {503, ""}}},
      {"/503x3-then-200", {{503, ""}, {503, ""}, {503, ""}, {200, ""}}},
      {"/429-7", {{429, "7"}, {200, ""}}},
      {"/429-301", {{429, "301"}, {200, ""}}},
      {"/429-date", {{429, "Wed, 21 Oct 2015 07:28:00 GMT"}, {200, ""}}},
      {"/501", {{501, ""}, {200, ""}}},
  };
  std::mutex mu_;
  std::map<std::string, size_t> hits_;
  TestServer server_;
  Recorder rec_;
  HostOptions opts_;
};

TEST_F(RetryExchange, GetIsRetriedThreeTimesAndTheLastStatusStands) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/503x4", .options = opts_});
  ASSERT_FALSE(r);
  ASSERT_NE(r.error().As<HTTPError>(), nullptr);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 503);
  EXPECT_EQ(r.error().As<HTTPError>()->Body(), "attempt 4");
  EXPECT_EQ(server_.RequestCount(), 4u);
  EXPECT_EQ(rec_.waits, (std::vector<std::chrono::nanoseconds>{1s, 2s, 4s}));
}

TEST_F(RetryExchange, PostIsNotRetriedByDefault) {
  auto r = Send(kCtx, {.host = server_.URL(),
                       .method = "POST",
                       .target = "/503x3-then-200",
                       .body = BodyBytes{"{}"},
                       .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 503);
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_TRUE(rec_.waits.empty());
}

TEST_F(RetryExchange, ExplicitRetriesCoverPost) {
  opts_.retries = 3;
  auto r = Send(kCtx, {.host = server_.URL(),
                       .method = "POST",
                       .target = "/503x3-then-200",
                       .body = BodyBytes{"{}"},
                       .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, "attempt 4");
  for (const auto& req : server_.Requests()) EXPECT_EQ(req.body, "{}");
}

TEST_F(RetryExchange, NegativeRetriesMeanNoRetryLayer) {
  opts_.retries = -1;
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/503x4", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(RetryExchange, RetryAfterDecidesTheWait) {
  struct Case {
    std::string path;
    std::chrono::nanoseconds want;
  };
  for (const auto& c : {Case{"/429-7", 7s}, Case{"/429-301", 1s}, Case{"/429-date", 1s}}) {
    rec_.waits.clear();
    auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = c.path, .options = opts_});
    ASSERT_OK(r) << c.path;
    EXPECT_EQ(rec_.waits, std::vector<std::chrono::nanoseconds>{c.want}) << c.path;
  }
}

TEST_F(RetryExchange, DebugLineNamesStatusWaitAndReason) {
  std::ostringstream trace;
  opts_.debug = true;
  opts_.err = &trace;
  ASSERT_TRUE(Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/429-7", .options = opts_}));
  EXPECT_NE(trace.str().find("\n[retry 1/3] 429 Too Many Requests - waiting 7s (Retry-After=7)\n"), std::string::npos)
      << trace.str();
}

TEST_F(RetryExchange, NotImplementedIsNotRetried) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/501", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 501);
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(RetryExchange, ConnectionRefusedIsNotRetried) {
  auto r = Send(kCtx, {.host = "http://127.0.0.1:" + std::to_string(testing::UnusedPort()),
                       .method = "GET",
                       .target = "/",
                       .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().As<TransportError>()->Kind(), TransportErrorKind::kConnect);
  EXPECT_TRUE(rec_.waits.empty());
}

TEST_F(RetryExchange, AWaitPastTheTimeoutReportsTheLastAnswer) {
  opts_.timeout = 200ms;
  std::ostringstream trace;
  opts_.debug = true;
  opts_.err = &trace;
  const auto start = std::chrono::steady_clock::now();
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/429-7", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(r.error().Message(), "GET " + server_.URL() +
                                     "/429-7: HTTP 429: attempt 1; gave up: Retry-After 7s is beyond the 200ms limit");
  ASSERT_NE(r.error().As<HTTPError>(), nullptr);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 429);
  EXPECT_NE(r.error().As<HTTPError>(), nullptr);
  EXPECT_NE(trace.str().find("\n[retry 1/3] 429 Too Many Requests - gave up: Retry-After 7s is beyond the 200ms limit\n"),
            std::string::npos)
      << trace.str();
  EXPECT_TRUE(rec_.waits.empty());
  EXPECT_EQ(server_.RequestCount(), 1u);
}

}  // namespace
}  // namespace quarn::http
