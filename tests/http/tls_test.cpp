#include <gtest/gtest.h>

#include "http/client.h"
#include "support/result_assert.h"
#include "support/test_server.h"
#include "support/tls_cert.h"

namespace quarn::http {
namespace {

class TLS : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/x", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure", "text/plain");
    });
    server_.Start();
    opts_.retries = -1;
  }
  testing::SelfSignedCert cert_;
  testing::TestServer server_{cert_};
  HostOptions opts_;
};

TEST_F(TLS, SelfSignedCertificateIsRejected) {
  // A bare host name gets https:// in front.
  auto r = Send(Context::Background(), {.host = server_.Host(), .method = "GET", .target = "/x", .options = opts_});
  ASSERT_FALSE(r);
  const std::string prefix = "GET " + server_.URL() + "/x: tls: ";
  EXPECT_TRUE(r.error().Message().starts_with(prefix)) << r.error().Message();
  ASSERT_NE(r.error().As<TransportError>(), nullptr);
  EXPECT_EQ(r.error().As<TransportError>()->Kind(), TransportErrorKind::kTLS);
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(TLS, InsecureSkipsVerification) {
  opts_.insecure = true;
  auto r = Send(Context::Background(), {.host = server_.Host(), .method = "GET", .target = "/x", .options = opts_});
  ASSERT_OK(r);
  EXPECT_EQ(r->body, "secure");
}

TEST_F(TLS, ACustomTransportIgnoresInsecure) {
  struct Refusing : Transport {
    base::Result<Response> RoundTrip(const Context&, const Request&) override { return base::Fail("refused"); }
  };
  opts_.insecure = true;
  opts_.transport = std::make_shared<Refusing>();
  auto r = Send(Context::Background(), {.host = server_.Host(), .method = "GET", .target = "/x", .options = opts_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "GET " + server_.URL() + "/x: refused");
}

}  // namespace
}  // namespace quarn::http
