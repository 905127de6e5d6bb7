#include "http/client.h"

#include <atomic>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "http/errors.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

using testing::TestServer;

const Context kCtx = Context::Background();

HostOptions bearer(std::string token) {
  HostOptions o;
  o.auth = std::make_shared<BearerAuth>(std::move(token));
  return o;
}

TEST(ResolveRequest, HeadersAreAppliedInOrderAndExtraHeadersWin) {
  HostOptions o = bearer("tok");
  o.user_agent = "telvio";
  auto plain = Resolve({.host = "h", .method = "GET", .target = "/x?a=1", .options = o});
  ASSERT_OK(plain);
  EXPECT_EQ(plain->request.url, "https://h/x?a=1");
  EXPECT_EQ(plain->request.method, "GET");
  EXPECT_FALSE(plain->request.body);
  EXPECT_EQ(plain->content_type, "");
  Header want;
  want.Set("Authorization", "Bearer tok");
  want.Set("Accept", "application/json");
  want.Set("User-Agent", "telvio");
  EXPECT_EQ(plain->request.header, want);

  auto overridden =
      Resolve({.host = "h",
               .method = "POST",
               .target = "/x",
               .headers = {{"authorization", "Custom x"}, {"content-type", "text/plain"}, {"x-trace", "1"}},
               .accept = "text/csv",
               .body = BodyBytes{"not json"},
               .options = o});
  ASSERT_TRUE(overridden);
  Header want2;
  want2.Set("Authorization", "Custom x");
  want2.Set("Accept", "text/csv");
  want2.Set("User-Agent", "telvio");
  want2.Set("Content-Type", "text/plain");
  want2.Set("X-Trace", "1");
  EXPECT_EQ(overridden->request.header, want2);
  EXPECT_EQ(overridden->content_type, "application/json");
  EXPECT_EQ(overridden->request.body, "not json");
}

TEST(ResolveRequest, BodyEncodings) {
  struct Case {
    const char* name;
    RequestPayload body;
    std::optional<std::string> bytes;
    std::string content_type;
  };
  nlohmann::ordered_json record;
  record["z"] = 1;
  record["a"] = "<&>";
  const Case cases[] = {
      {"absent", std::monostate{}, std::nullopt, ""},
      {"raw", BodyBytes{"a=b"}, "a=b", "application/json"},
      {"empty raw", BodyBytes{""}, "", "application/json"},
      {"form", FormValues{{"b", {"x y", "1&2"}}, {"a", {"é"}}}, "a=%C3%A9&b=x+y&b=1%262",
       "application/x-www-form-urlencoded"},
      {"map", nlohmann::json{{"z", 1}, {"a", {{"y", true}, {"b", nullptr}}}}, R"({"a":{"b":null,"y":true},"z":1})",
       "application/json"},
      {"record", record, R"({"z":1,"a":"\u003c\u0026\u003e"})", "application/json"},
      {"string", nlohmann::json("text"), R"("text")", "application/json"},
  };
  for (const auto& c : cases) {
    auto r = Resolve({.host = "h", .method = "POST", .target = "/", .body = c.body});
    ASSERT_OK(r) << c.name;
    EXPECT_EQ(r->request.body, c.bytes) << c.name;
    EXPECT_EQ(r->content_type, c.content_type) << c.name;
    EXPECT_EQ(r->request.header.Get("Content-Type"), c.content_type) << c.name;
  }
}

TEST(ResolveRequest, Failures) {
  struct Case {
    const char* host;
    const char* path;
    RequestPayload body;
    std::string want;
  };
  const Case cases[] = {
      {"  ", "/", {}, "empty hostname"},
      {"h", "/", nlohmann::json(std::numeric_limits<double>::quiet_NaN()),
       "marshal request body: json: unsupported value: NaN"},
      {"bad host", "/", {}, R"(parse "https://bad host/": invalid character " " in host name)"},
      {"h:80x", "/", {}, R"(parse "https://h:80x/": invalid port ":80x" after host)"},
      {"h", "/a\nb", {}, "parse \"https://h/a\\nb\": invalid control character in url"},
  };
  for (const auto& c : cases) {
    auto r = Resolve({.host = c.host, .method = "GET", .target = c.path, .body = c.body});
    ASSERT_FALSE(r) << c.want;
    EXPECT_EQ(r.error().Message(), c.want);
  }
}

TEST(ResolveRequest, CredentialErrorsAreWrapped) {
  struct FailingAuth : Authenticator {
    base::Status Apply(Request&) const override { return base::Fail("no key"); }
    std::string HeaderName() const override { return "X-Key"; }
    std::vector<std::string> Secrets() const override { return {}; }
  };
  HostOptions o;
  o.auth = std::make_shared<FailingAuth>();
  auto r = Resolve({.host = "h", .method = "GET", .target = "/", .options = o});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "apply auth: no key");
}

class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("x-custom", "v");
      res.set_content(R"({"ok":true})", "application/json");
    });
    server_.Routes().Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("body of " + std::string(req.matches[1]), "text/plain");
    });
    server_.Routes().Get("/long", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(std::string(300, 'x') + "tail", "text/plain");
    });
    server_.Routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_content(req.body, "application/octet-stream");
    });
    server_.Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Answers only after the test is over, so that the client gives up first.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!release_ && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      res.set_content("late", "text/plain");
    });
    server_.Start();
    opts_.retries = -1;
  }
  void TearDown() override { release_ = true; }
  std::atomic<bool> release_{false};
  TestServer server_;
  HostOptions opts_;
};

TEST_F(Exchange, SuccessCarriesBodyStatusAndCanonicalHeaders) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/ok", .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->status_code, 200);
  EXPECT_EQ(r->body, R"({"ok":true})");
  EXPECT_EQ(r->header.Get("X-Custom"), "v");
  EXPECT_NE(r->header.Fields().find("X-Custom"), r->header.Fields().end());
  EXPECT_EQ(r->header.Get("Content-Type"), "application/json");
}

TEST_F(Exchange, TheTargetGoesOutExactlyAsBuilt) {
  // No dot-segment removal on the way: the request reaches the resource a dry run names.
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/status/../ok/./x", .options = opts_});
  ASSERT_FALSE(r);  // no route: httplib answers 404 for the literal target
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/status/../ok/./x");

  auto at = SendTo(kCtx, {.method = "GET", .options = opts_}, server_.URL() + "/ok");
  ASSERT_OK(at);
  EXPECT_EQ(at->url, server_.URL() + "/ok");
  EXPECT_EQ(at->body, R"({"ok":true})");
}

TEST_F(Exchange, NonSuccessStatusesBecomeHTTPErrors) {
  for (int status : {400, 403, 404, 409, 500, 501}) {
    const std::string path = "/status/" + std::to_string(status);
    auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = path, .options = opts_});
    ASSERT_FALSE(r) << status;
    const auto* e = r.error().As<HTTPError>();
    ASSERT_NE(e, nullptr) << r.error().Message();
    EXPECT_EQ(e->Status(), status);
    EXPECT_EQ(e->Method(), "GET");
    EXPECT_EQ(e->URL(), server_.URL() + path);
    EXPECT_EQ(e->Body(), "body of " + std::to_string(status));
    EXPECT_EQ(r.error().Message(),
              "GET " + server_.URL() + path + ": HTTP " + std::to_string(status) + ": body of " + std::to_string(status));
  }
  for (int status : {200, 201, 202, 204, 299}) {
    auto r =
        Send(kCtx,
             {.host = server_.URL(), .method = "GET", .target = "/status/" + std::to_string(status), .options = opts_});
    ASSERT_OK(r) << status;
    EXPECT_EQ(r->status_code, status);
  }
}

TEST_F(Exchange, ErrorMessageCutsTheBodyAt200Bytes) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/long", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().As<HTTPError>()->Body(), std::string(300, 'x') + "tail");
  EXPECT_EQ(r.error().Message(), "GET " + server_.URL() + "/long: HTTP 500: " + std::string(200, 'x') + "…");
}

TEST_F(Exchange, SendReturnsTheErrorDocumentWithTheError) {
  auto ok = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/ok", .options = opts_});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->body, R"({"ok":true})");
  auto missing = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/status/404", .options = opts_});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().As<HTTPError>()->Body(), "body of 404");
}

TEST_F(Exchange, RequestCarriesExactlyTheHeadersSet) {
  opts_.auth = std::make_shared<APIKeyAuth>("k1", "x-custom-key");
  opts_.user_agent = "telvio";
  auto r = Send(kCtx, {.host = server_.URL(),
                       .method = "POST",
                       .target = "/echo",
                       .body = nlohmann::json{{"b", 2}, {"a", 1}},
                       .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, R"({"a":1,"b":2})");
  auto got = server_.Requests().back();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.Header("X-Custom-Key"), "k1");
  EXPECT_EQ(got.Header("Accept"), "application/json");
  EXPECT_EQ(got.Header("User-Agent"), "telvio");
  EXPECT_EQ(got.Header("Content-Type"), "application/json");
  EXPECT_EQ(got.Header("Content-Length"), "13");
  EXPECT_FALSE(got.HasHeader("Expect"));
  EXPECT_FALSE(got.HasHeader("Authorization"));

  opts_.user_agent.clear();
  ASSERT_TRUE(Send(kCtx, {.host = server_.URL(), .method = "POST", .target = "/echo", .options = opts_}));
  auto empty = server_.Requests().back();
  EXPECT_FALSE(empty.HasHeader("User-Agent"));
  EXPECT_FALSE(empty.HasHeader("Content-Type"));
  EXPECT_EQ(empty.Header("Content-Length"), "0");
  EXPECT_EQ(empty.body, "");
}

TEST_F(Exchange, LargeBodiesRoundTripWhole) {
  std::string big((1 << 20) + 123, 'a');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  auto r = Send(kCtx,
                {.host = server_.URL(), .method = "POST", .target = "/echo", .body = BodyBytes{big}, .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, big);
}

TEST_F(Exchange, ProxyVariablesAreNotConsulted) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing::UnusedPort());
  testing::ScopedEnv a("http_proxy", dead), b("HTTP_PROXY", dead), c("https_proxy", dead), d("ALL_PROXY", dead),
      e("no_proxy", std::nullopt), f("NO_PROXY", std::nullopt);
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/ok", .options = opts_});
  EXPECT_OK(r);
}

TEST_F(Exchange, ConnectionRefusedNamesMethodAndURL) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::UnusedPort());
  auto r = Send(kCtx, {.host = url, .method = "GET", .target = "/x?q=1", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("GET " + url + "/x?q=1: ")) << r.error().Message();
  ASSERT_NE(r.error().As<TransportError>(), nullptr);
  EXPECT_EQ(r.error().As<TransportError>()->Kind(), TransportErrorKind::kConnect);
  EXPECT_EQ(r.error().As<HTTPError>(), nullptr);
}

TEST_F(Exchange, TimeoutBoundsTheExchange) {
  opts_.timeout = std::chrono::milliseconds(150);
  const auto start = std::chrono::steady_clock::now();
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/slow", .options = opts_});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "GET " + server_.URL() + "/slow: timed out after 150ms");
  EXPECT_TRUE(r.error().Is(ErrDeadlineExceeded()));
  EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST_F(Exchange, CallerContextDeadlineAndCancellationApply) {
  auto r = Send(kCtx.WithTimeout(std::chrono::milliseconds(100)),
                {.host = server_.URL(), .method = "GET", .target = "/slow", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(ErrDeadlineExceeded())) << r.error().Message();

  auto [ctx, cancel] = kCtx.WithCancel();
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  auto c = Send(ctx, {.host = server_.URL(), .method = "GET", .target = "/slow", .options = opts_});
  canceller.join();
  ASSERT_FALSE(c);
  EXPECT_TRUE(c.error().Is(ErrCanceled())) << c.error().Message();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

class Refresh : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/me", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") == "Bearer " + valid_) {
        res.set_content("me", "text/plain");
      } else {
        res.status = 401;
        res.set_content("expired", "text/plain");
      }
    });
    server_.Start();
  }
  TestServer server_;
  std::string valid_ = "new";
};

TEST_F(Refresh, A401IsRefreshedAndRepeatedOnce) {
  HostOptions o = bearer("old");
  int calls = 0;
  o.refresh_auth = [&](const Context&) -> base::Result<AuthenticatorPtr> {
    ++calls;
    return std::make_shared<BearerAuth>("new");
  };
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/me", .options = o});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, "me");
  EXPECT_EQ(calls, 1);
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "Bearer old");
  EXPECT_EQ(reqs[1].Header("Authorization"), "Bearer new");
}

TEST_F(Refresh, ASecond401IsReturned) {
  valid_ = "never";
  HostOptions o = bearer("old");
  int calls = 0;
  o.refresh_auth = [&](const Context&) -> base::Result<AuthenticatorPtr> {
    ++calls;
    return std::make_shared<BearerAuth>("new");
  };
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/me", .options = o});
  ASSERT_FALSE(r);
  ASSERT_NE(r.error().As<HTTPError>(), nullptr);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 401);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(Refresh, RefreshFailureIsWrapped) {
  HostOptions o = bearer("old");
  o.refresh_auth = [](const Context&) -> base::Result<AuthenticatorPtr> { return base::Fail("no refresh token"); };
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/me", .options = o});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "refresh auth after 401: no refresh token");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(Refresh, WithoutCallbackA401IsReturnedAtOnce) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/me", .options = bearer("old")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 401);
  EXPECT_EQ(server_.RequestCount(), 1u);
}

}  // namespace
}  // namespace quarn::http
