// Login against a local HTTPS server with a self-signed certificate, as a process.
#include <gtest/gtest.h>

#include "support/current_user_route.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/tls_cert.h"

namespace quarn::testing {
namespace {

class AuthTLS : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeCurrentUser(server_, R"({"status":"success","data":{"id":"u-9","email":"secure-user@example.com"}})");
    server_.Start();
  }
  ProcessResult run(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path()});
  }

  TempDir dir_;
  SelfSignedCert cert_;
  TestServer server_{cert_};
};

TEST_F(AuthTLS, SelfSignedCertificateGetsTheHintThenInsecureIsStored) {
  // A bare host:port is reached over https.
  const std::string host = server_.Host();
  auto refused = run({"auth", "login", "--hostname", host, "--with-token"}, "tok");
  EXPECT_EQ(refused.exit_code, 1);
  const std::string head =
      "Error: credential validation failed against " + host + ": GET https://" + host + "/api/v2/users/me: tls: ";
  EXPECT_TRUE(refused.err.starts_with(head)) << refused.err;
  EXPECT_TRUE(
      refused.err.ends_with("\n\nThe server uses a self-signed or non-standard certificate.\n"
                            "Re-run with --insecure to skip TLS verification (the choice is persisted per host)\n"))
      << refused.err;
  EXPECT_EQ(ReadFile(dir_.Join("hosts.yml")), "");
  EXPECT_EQ(server_.RequestCount(), 0u);

  auto accepted = run({"auth", "login", "--hostname", host, "--with-token", "--insecure"}, "tok");
  ASSERT_EQ(accepted.exit_code, 0) << accepted.err;
  EXPECT_EQ(accepted.err, "✓ Authenticated as secure-user@example.com\n✓ Logged in to " + host + "\n");
  EXPECT_EQ(ReadFile(dir_.Join("hosts.yml")), host + ":\n  user: secure-user@example.com\n  oauth_token: tok\n  insecure: true\n");
}

TEST_F(AuthTLS, WithInsecureOtherFailuresShowNoHint) {
  const std::string dead = "127.0.0.1:" + std::to_string(UnusedPort());
  auto r = run({"auth", "login", "--hostname", dead, "--with-token", "--insecure"}, "tok");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.starts_with("Error: credential validation failed against " + dead + ": GET https://" + dead))
      << r.err;
  EXPECT_EQ(r.err.find("Re-run with --insecure"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quarn::testing
