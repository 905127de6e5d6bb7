#include "http/trace.h"

#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "http/client.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

using testing::TestServer;

const Context kCtx = Context::Background();

// Elapsed times vary: "(1.234ms)" at the end of a response line becomes "(T)".
std::string normalize(const std::string& trace) {
  static const std::regex kElapsed(R"(\((\d+(\.\d+)?(ns|µs|ms|s)|\d+m[0-9.]+s)\)\n)");
  return std::regex_replace(trace, kElapsed, "(T)\n");
}

TEST(IsTextContent, MediaTypes) {
  struct Case {
    const char* type;
    bool want;
  };
  const Case cases[] = {
      {"text/plain", true},
      {"text/html; charset=utf-8", true},
      {"TEXT/CSV", true},
      {"application/json", true},
      {" Application/JSON ; charset=utf-8", true},
      {"application/json; charset", true},
      {"application/xml", true},
      {"application/x-www-form-urlencoded", true},
      {"application/problem+json", false},
      {"application/octet-stream", false},
      {"image/png", false},
      {"", false},
      {"text", false},
      {"text/", false},
      {"te xt/plain", false},
      {"/json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTextContent(c.type), c.want) << c.type;
}

TEST(DumpBody, BlockForms) {
  struct Case {
    std::string bytes;
    size_t limit;
    std::string want;
  };
  const Case cases[] = {
      {"", 4, ""},
      {"abc", 4, "< [body 3 bytes]\nabc\n"},
      {"abcd", 4, "< [body 4 bytes]\nabcd\n"},
      {"abcde", 4, "< [body at least 5 bytes, showing first 4]\nabcd\n"},
      {"a\x1b[2Jb\r\nc", 16, "< [body 9 bytes]\na\\x1b[2Jb\r\nc\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    dumpBody(out, "<", c.bytes, c.limit);
    EXPECT_EQ(out.str(), c.want) << c.bytes;
  }
}

// Answers every request with a fixed response.
struct Fixed : Transport {
  std::vector<Response> script;
  size_t calls = 0;
  base::Result<Response> RoundTrip(const Context&, const Request&) override { return script.at(calls++); }
};

Response textResponse(int code, std::string type, std::string body) {
  Response r;
  r.status_code = code;
  r.status = std::to_string(code) + " " + std::string(StatusText(code));
  if (!type.empty()) r.header.Set("Content-Type", type);
  r.header.Set("Set-Cookie", "session=1");
  r.body = std::move(body);
  return r;
}

TEST(DebugTransport, OneTraceAroundRetriesWithSecretsMasked) {
  auto fixed = std::make_shared<Fixed>();
  fixed->script = {textResponse(503, "text/plain", "busy"),
                   textResponse(200, "application/json", R"({"token":"t","name":"n"})")};
  std::ostringstream out;
  HostOptions o;
  o.transport = fixed;
  o.debug = true;
  o.err = &out;
  o.sleep = [](std::chrono::nanoseconds) {};
  o.auth = std::make_shared<APIKeyAuth>("k", "X-Tenant");
  o.user_agent = "telvio";
  auto r = Send(kCtx, {.host = "api.example",
                       .method = "GET",
                       .target = "/items?api_key=abc&page=2&refresh_token=&q=a%20b",
                       .options = o});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, R"({"token":"t","name":"n"})");
  EXPECT_EQ(normalize(out.str()),
            "> GET https://api.example/items?api_key=***&page=2&refresh_token=&q=a%20b\n"
            "> Accept: application/json\n"
            "> User-Agent: telvio\n"
            "> X-Tenant: ***\n"
            "\n"
            "[retry 1/3] 503 Service Unavailable - waiting 1s (backoff)\n"
            "< 200 OK (T)\n"
            "< Content-Type: application/json\n"
            "< Set-Cookie: ***\n"
            "< [body 26 bytes]\n"
            R"({"name":"n","token":"***"})"
            "\n\n");
}

TEST(DebugTransport, TransportErrorsAreTracedAndReturned) {
  std::ostringstream out;
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::UnusedPort());
  HostOptions o;
  o.debug = true;
  o.err = &out;
  o.auth = std::make_shared<BearerAuth>("secret-token");
  auto r = Send(kCtx, {.host = url, .method = "GET", .target = "/x", .options = o});
  ASSERT_FALSE(r);
  const std::string cause = r.error().Cause()->Message();
  EXPECT_EQ(normalize(out.str()), "> GET " + url + "/x\n"
                                  "> Accept: application/json\n"
                                  "> Authorization: ***\n"
                                  "\n"
                                  "< error: " + cause + " (T)\n"
                                  "\n");
  EXPECT_EQ(out.str().find("secret-token"), std::string::npos);
}

class TraceExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, req.get_header_value("Content-Type"));
    });
    server_.Routes().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(big_, "application/json");
    });
    server_.Routes().Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("password=x\0\1", 12), "application/octet-stream");
    });
    server_.Start();
    opts_.debug = true;
    opts_.err = &out_;
    // 5000 bytes of JSON whose secret member comes after the part shown.
    big_ = R"({"pad":")" + std::string(5000 - 34, 'x') + R"(","password":"hunter2"})";
  }
  TestServer server_;
  std::ostringstream out_;
  HostOptions opts_;
  std::string big_;
};

TEST_F(TraceExchange, JSONBodiesAreMaskedInTheTraceOnly) {
  const std::string sent = R"({"user":"u","password":"hunter2","env_vars":[{"key":"A","value":"1"}]})";
  auto r = Send(
      kCtx, {.host = server_.URL(), .method = "POST", .target = "/echo", .body = BodyBytes{sent}, .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, sent);
  const std::string masked = R"({"env_vars":[{"key":"A","value":"***"}],"password":"***","user":"u"})";
  const std::string trace = out_.str();
  EXPECT_NE(trace.find("> [body " + std::to_string(masked.size()) + " bytes]\n" + masked + "\n\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("< [body " + std::to_string(masked.size()) + " bytes]\n" + masked + "\n\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\n< 200 OK ("), std::string::npos) << trace;
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);
}

TEST_F(TraceExchange, FormBodiesMaskSensitivePairs) {
  auto r = Send(kCtx, {.host = server_.URL(),
                       .method = "POST",
                       .target = "/echo",
                       .body = FormValues{{"user", {"a"}}, {"password", {"b"}}},
                       .options = opts_});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "password=b&user=a");
  EXPECT_NE(out_.str().find("> [body 19 bytes]\npassword=***&user=a\n"), std::string::npos) << out_.str();
}

TEST_F(TraceExchange, LargeBodiesAreMaskedWholeThenCut) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/big", .options = opts_});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, big_);
  const std::string shown = big_.substr(0, 4096);
  EXPECT_NE(out_.str().find("< [body at least 4097 bytes, showing first 4096]\n" + shown + "\n\n"), std::string::npos);

  // Every credential member of a request past the 1024 bytes shown stays masked, in the
  // part shown and in the part cut.
  out_.str("");
  const std::string sent = R"({"a":")" + std::string(1100, 'a') + R"(","note":"api_key=abc","oldPassword":"old-pw",)"
                           R"("refresh_token":"rt-1","secret":{"k":"v"}})";
  ASSERT_TRUE(Send(
      kCtx, {.host = server_.URL(), .method = "POST", .target = "/echo", .body = BodyBytes{sent}, .options = opts_}));
  const std::string trace = out_.str();
  EXPECT_NE(trace.find("> [body at least 1025 bytes, showing first 1024]\n"), std::string::npos) << trace;
  const std::string masked = R"({"a":")" + std::string(1100, 'a') +
                             R"(","note":"api_key=***","oldPassword":"***","refresh_token":"***","secret":"***"})";
  EXPECT_NE(trace.find("< [body " + std::to_string(masked.size()) + " bytes]\n" + masked + "\n"), std::string::npos)
      << trace;
  for (const char* secret : {"abc", "old-pw", "rt-1", "\"v\"", "hunter2"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret << "\n" << trace;
  }
}

TEST_F(TraceExchange, RequestPeekStopsAt1024Bytes) {
  const std::string body = std::string(2000, 'a');
  auto r = Send(
      kCtx, {.host = server_.URL(), .method = "POST", .target = "/echo", .body = BodyBytes{body}, .options = opts_});
  ASSERT_TRUE(r);
  EXPECT_EQ(server_.Requests().back().body, body);
  EXPECT_NE(out_.str().find("> [body at least 1025 bytes, showing first 1024]\n" + std::string(1024, 'a') + "\n\n"),
            std::string::npos);
}

TEST_F(TraceExchange, BinaryBodiesAreNotShown) {
  auto r = Send(kCtx, {.host = server_.URL(), .method = "GET", .target = "/binary", .options = opts_});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body.size(), 12u);
  EXPECT_NE(out_.str().find("< Content-Type: application/octet-stream\n"), std::string::npos);
  EXPECT_EQ(out_.str().find("[body"), std::string::npos) << out_.str();
}

}  // namespace
}  // namespace quarn::http
