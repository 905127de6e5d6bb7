#include <gtest/gtest.h>

#include "http/errors.h"
#include "http/client.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

using testing::TestServer;

const Context kCtx = Context::Background();

// `origin_` redirects to itself and to `other_`, a second server on another port.
class Redirects : public ::testing::Test {
 protected:
  void SetUp() override {
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    other_.Routes().Get("/land", echo);
    other_.Routes().Post("/land", echo);
    other_.Start();
    origin_.Routes().Get("/land", echo);
    origin_.Routes().Post("/land", echo);
    origin_.Routes().Put("/land", echo);
    for (int code : {301, 302, 303, 307, 308}) {
      const std::string c = std::to_string(code);
      auto here = [code](const httplib::Request&, httplib::Response& res) {
        res.status = code;
        res.set_header("Location", "land");  // relative to /here/<code>/
      };
      auto away = [code, this](const httplib::Request&, httplib::Response& res) {
        res.status = code;
        res.set_header("Location", other_.URL() + "/land");
      };
      origin_.Routes().Get("/here/" + c + "/go", here);
      origin_.Routes().Post("/here/" + c + "/go", here);
      origin_.Routes().Get("/away/" + c, away);
      origin_.Routes().Post("/away/" + c, away);
    }
    origin_.Routes().Get("/away/signed", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", other_.URL() + "/land?token=s3cr3t&page=2");
    });
    origin_.Routes().Get("/here/302/land", echo);
    origin_.Routes().Post("/here/307/land", echo);
    origin_.Routes().Get(R"(/loop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    origin_.Routes().Get("/nowhere", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_content("no location", "text/plain");
    });
    origin_.Start();
    opts_.retries = -1;
  }

  TestServer other_;
  TestServer origin_;
  HostOptions opts_;
};

TEST_F(Redirects, WithinTheOriginCredentialsAreKept) {
  opts_.auth = std::make_shared<BearerAuth>("tok");
  auto r = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = "/here/302/go", .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, "GET ");
  auto reqs = origin_.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].target, "/here/302/land");
  EXPECT_EQ(reqs[1].Header("Authorization"), "Bearer tok");
}

TEST_F(Redirects, ToAnotherHostCredentialHeadersAreDropped) {
  struct Case {
    AuthenticatorPtr auth;
    std::string header;
  };
  const Case cases[] = {
      {std::make_shared<BearerAuth>("tok"), "Authorization"},
      {std::make_shared<BasicAuth>("u", "p"), "Authorization"},
      {std::make_shared<APIKeyAuth>("k", ""), "X-Api-Key"},
      {std::make_shared<APIKeyAuth>("k", "x-tenant-key"), "X-Tenant-Key"},
  };
  for (const auto& c : cases) {
    opts_.auth = c.auth;
    auto r = Send(kCtx, {.host = origin_.URL(),
                         .method = "GET",
                         .target = "/away/302",
                         .headers = {{"X-Other", "kept"}},
                         .options = opts_});
    ASSERT_OK(r);
    EXPECT_TRUE(origin_.Requests().back().HasHeader(c.header)) << c.header;
    auto landed = other_.Requests().back();
    EXPECT_FALSE(landed.HasHeader(c.header)) << c.header;
    EXPECT_EQ(landed.Header("X-Other"), "kept");
  }
}

TEST_F(Redirects, MethodAndBodyFollowTheStatus) {
  struct Case {
    int code;
    std::string want;  // method and body seen at the landing route
  };
  const Case cases[] = {{301, "GET "}, {302, "GET "}, {303, "GET "}, {307, "POST payload"}, {308, "POST payload"}};
  for (const auto& c : cases) {
    auto r = Send(kCtx, {.host = origin_.URL(),
                         .method = "POST",
                         .target = "/away/" + std::to_string(c.code),
                         .body = BodyBytes{"payload"},
                         .options = opts_});
    ASSERT_OK(r) << c.code;
    EXPECT_EQ(r->body, c.want) << c.code;
    auto landed = other_.Requests().back();
    EXPECT_EQ(landed.HasHeader("Content-Type"), c.code >= 307) << c.code;
  }
}

TEST_F(Redirects, KeptToTheOriginNoneLeavesIt) {
  opts_.same_origin_redirects = true;
  opts_.auth = std::make_shared<BearerAuth>("tok");
  for (int code : {301, 302, 303, 307, 308}) {
    const std::string path = "/away/" + std::to_string(code);
    auto r = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = path, .options = opts_});
    ASSERT_FALSE(r) << code;
    EXPECT_EQ(r.error().Message(), "GET " + origin_.URL() + path + ": the server redirected to " + other_.URL() +
                                       "/land, outside the host this session is pinned to");
  }
  EXPECT_EQ(other_.RequestCount(), 0u);

  auto within = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = "/here/302/go", .options = opts_});
  ASSERT_OK(within);
  EXPECT_EQ(within->body, "GET ");
  EXPECT_EQ(origin_.Requests().back().Header("Authorization"), "Bearer tok");
}

TEST_F(Redirects, KeptToTheOriginTheRefusalMasksTheLocationsSecrets) {
  opts_.same_origin_redirects = true;
  auto r = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = "/away/signed", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "GET " + origin_.URL() + "/away/signed: the server redirected to " + other_.URL() +
                                     "/land?token=***&page=2, outside the host this session is pinned to");
}

TEST_F(Redirects, AtMostTenAreFollowed) {
  auto r = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = "/loop/0", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "GET " + origin_.URL() + "/loop/0: stopped after 10 redirects");
  EXPECT_EQ(origin_.RequestCount(), 11u);
}

TEST_F(Redirects, WithoutLocationTheResponseStands) {
  auto r = Send(kCtx, {.host = origin_.URL(), .method = "GET", .target = "/nowhere", .options = opts_});
  ASSERT_FALSE(r);
  ASSERT_NE(r.error().As<HTTPError>(), nullptr);
  EXPECT_EQ(r.error().As<HTTPError>()->Status(), 302);
  EXPECT_EQ(r.error().As<HTTPError>()->Body(), "no location");
}

}  // namespace
}  // namespace quarn::http
