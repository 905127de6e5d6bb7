#include "http/curl_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "http/client_chain.h"
#include "support/raw_server.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

using testing::RawServer;
using testing::ScopedEnv;
using testing::TestServer;

const Context kCtx = Context::Background();

struct Piece {
  int status;
  std::string bytes;
};

TEST(BodySink, TakesEveryBodyWithItsStatusAndLeavesResponseBodyEmpty) {
  TestServer server;
  server.Routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/asset");
    res.set_content("see /asset", "text/plain");
  });
  const std::string asset(3 * 1024 * 1024 + 7, 'x');
  server.Routes().Get("/asset", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(asset, "application/octet-stream");
  });
  server.Start();

  std::vector<Piece> pieces;
  Request req{"GET", server.URL() + "/moved", {}, std::nullopt};
  req.body_sink = [&](int status, std::string_view piece) -> base::Status {
    if (pieces.empty() || pieces.back().status != status) pieces.push_back({status, ""});
    pieces.back().bytes += piece;
    return {};
  };
  Client client(std::make_shared<CurlTransport>(), std::chrono::seconds(10), "");
  auto resp = client.Do(kCtx, std::move(req));
  ASSERT_OK(resp);
  EXPECT_EQ(resp->status_code, 200);
  EXPECT_EQ(resp->body, "");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].status, 302);
  EXPECT_EQ(pieces[0].bytes, "see /asset");
  EXPECT_EQ(pieces[1].status, 200);
  EXPECT_EQ(pieces[1].bytes, asset);
}

TEST(BodySink, ItsRefusalEndsTheExchangeWithItsOwnError) {
  TestServer server;
  const std::string big(8 * 1024 * 1024, 'x');
  server.Routes().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/octet-stream");
  });
  server.Start();

  size_t seen = 0;
  Request req{"GET", server.URL() + "/big", {}, std::nullopt};
  req.body_sink = [&](int, std::string_view piece) -> base::Status {
    seen += piece.size();
    if (seen > 1024 * 1024) return base::Fail("asset is larger than 1 MiB");
    return {};
  };
  auto resp = CurlTransport().RoundTrip(kCtx, req);
  ASSERT_FALSE(resp);
  EXPECT_EQ(resp.error().Message(), "asset is larger than 1 MiB");
  EXPECT_LT(seen, big.size());
}

TEST(EnvironmentProxy, IsUsedOnlyWhenAskedFor) {
  RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
  ScopedEnv http_proxy("http_proxy", proxy.URL());
  ScopedEnv all_proxy("all_proxy", std::nullopt);
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
  const Request req{"GET", "http://release.invalid/latest", {}, std::nullopt};

  auto proxied = CurlTransport(false, true).RoundTrip(kCtx, req);
  ASSERT_OK(proxied);
  EXPECT_EQ(proxied->body, "via proxy");
  EXPECT_EQ(proxy.Connections(), 1);

  auto direct = CurlTransport().RoundTrip(kCtx, req);
  ASSERT_FALSE(direct);
  EXPECT_EQ(proxy.Connections(), 1);
}

}  // namespace
}  // namespace quarn::http
