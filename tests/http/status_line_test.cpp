#include <sstream>

#include <gtest/gtest.h>

#include "http/errors.h"
#include "http/client.h"
#include "support/raw_server.h"
#include "support/result_assert.h"

namespace quarn::http {
namespace {

// The status line of the trace keeps the server's reason phrase and falls back on
// the standard text only when there is none.
TEST(StatusLine, ReasonPhraseAsSentOrStandard) {
  struct Case {
    std::string line;
    std::string want;
  };
  const Case cases[] = {
      {"HTTP/1.1 503 Slow Down", "< 503 Slow Down ("},
      {"HTTP/1.1 503", "< 503 Service Unavailable ("},
      {"HTTP/1.1 503 ", "< 503 Service Unavailable ("},
      {"HTTP/1.1 299", "< 299 ("},
      {"HTTP/1.0 200 Fine", "< 200 Fine ("},
  };
  for (const auto& c : cases) {
    testing::RawServer server(c.line + "\r\nContent-Length: 2\r\ncontent-type: text/plain\r\n\r\nok");
    std::ostringstream trace;
    HostOptions o;
    o.retries = -1;
    o.debug = true;
    o.err = &trace;
    auto r = Send(Context::Background(), {.host = server.URL(), .method = "GET", .target = "/", .options = o});
    EXPECT_NE(trace.str().find(c.want), std::string::npos) << c.line << "\n" << trace.str();
    EXPECT_NE(trace.str().find("< Content-Type: text/plain\n"), std::string::npos) << trace.str();
  }
}

TEST(StatusLine, InterimResponsesAreSkipped) {
  testing::RawServer server("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nX-A: 1\r\nContent-Length: 4\r\n\r\ndone");
  auto r =
      Send(Context::Background(), {.host = server.URL(), .method = "POST", .target = "/", .body = BodyBytes{"{}"}});
  ASSERT_OK(r);
  EXPECT_EQ(r->status_code, 201);
  EXPECT_EQ(r->body, "done");
  EXPECT_EQ(r->header.Get("X-A"), "1");
}

TEST(StatusLine, ATruncatedBodyIsAReadFailure) {
  testing::RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
  HostOptions o;
  o.retries = -1;
  auto r = Send(Context::Background(), {.host = server.URL(), .method = "GET", .target = "/", .options = o});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("read response: ")) << r.error().Message();
  EXPECT_EQ(r.error().As<TransportError>()->Kind(), TransportErrorKind::kRead);
}

}  // namespace
}  // namespace quarn::http
