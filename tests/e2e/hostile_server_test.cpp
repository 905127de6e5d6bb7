// The program against a server (and input) playing the hostile side: the credential stays
// on its origin, the request goes out as shown, server text cannot rewrite the terminal.
#include <gtest/gtest.h>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

class HostileServer : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    auto& r = server_.Routes();
    // A status location relative to the request's own path.
    r.Post("/api/v2/dashboards/6/clone", [json](const httplib::Request&, httplib::Response& res) {
      res.set_header("Location", "operations/op-6");
      json(res, 202, R"({"status":"accepted"})");
    });
    r.Get("/api/v2/dashboards/6/operations/op-6",
          [json](const httplib::Request&, httplib::Response& res) { json(res, 200, R"({"status":"done"})"); });
    // A status location on another server, in the forms that once reached it.
    r.Post(R"(/api/v2/dashboards/(\d+)/clone)", [this, json](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Location", steal_locations_.at(std::stoul(req.matches[1].str())));
      json(res, 202, R"({"status":"accepted"})");
    });
    r.Get("/api/v1/channels/esc", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 404, "\x1b[2J\x1b]0;pwned\x07gone\x1b[31m");
    });
    r.Get("/api/v1/alerts", [json](const httplib::Request&, httplib::Response& res) { json(res, 200, "{}"); });
    r.Delete(".*", [json](const httplib::Request&, httplib::Response& res) { json(res, 204, ""); });
    other_.Routes().Get(".*", [json](const httplib::Request&, httplib::Response& res) { json(res, 200, "{}"); });
    StartLoggedIn();
    other_.Start();
    steal_locations_ = {"http://127.0.0.1:" + std::to_string(other_.Port()) + "/steal",
                        "//127.0.0.1:" + std::to_string(other_.Port()) + "/steal",
                        "http://localhost:" + std::to_string(server_.Port()) + "/steal"};
  }

  TestServer other_;
  std::vector<std::string> steal_locations_;
};

TEST_F(HostileServer, WaitResolvesARelativeLocationUnderTheRequestPath) {
  auto r = run({"dashboard", "clone-dashboard-v2", "--id", "6", "--wait", "-o", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"status\": \"done\"\n}\n");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/api/v2/dashboards/6/operations/op-6");
  EXPECT_EQ(requests[1].Header("Authorization"), std::string("Bearer ") + kPlatformToken);
}

TEST_F(HostileServer, WaitNeverTakesTheCredentialToAnotherOrigin) {
  for (size_t i = 0; i < steal_locations_.size(); ++i) {
    auto r = run({"dashboard", "clone-dashboard-v2", "--id", std::to_string(i), "--wait"});
    EXPECT_EQ(r.exit_code, 1) << steal_locations_[i];
    EXPECT_EQ(r.err, "Error: cross-host polling location \"" + steal_locations_[i] + "\"\n");
  }
  EXPECT_EQ(other_.RequestCount(), 0u);
  EXPECT_EQ(server_.RequestCount(), steal_locations_.size());  // the three POSTs only
}

TEST_F(HostileServer, DotSegmentPathValuesAreRefusedBeforeAnythingIsSent) {
  for (const std::string id : {".", ".."}) {
    for (bool dry : {false, true}) {
      std::vector<std::string> args = {"authdomains", "delete-auth-domain", "--id", id};
      if (dry) args.push_back("--dry-run");
      auto r = run(args);
      EXPECT_EQ(r.exit_code, 1) << id;
      EXPECT_EQ(r.err, "Error: invalid value \"" + id + "\" for --id: a path segment cannot be \".\" or \"..\"\n");
    }
  }
  // Dots inside a segment are an ordinary value, sent exactly as a dry run shows it.
  auto ok = run({"authdomains", "delete-auth-domain", "--id", "..a"});
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/api/v1/domains/..a");
}

TEST_F(HostileServer, ServerTextCannotRewriteTheTerminal) {
  auto r = run({"channels", "get-channel-by-id", "--id", "esc"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "Error: GET " + host_ + "/api/v1/channels/esc: HTTP 404: \\x1b[2J\\x1b]0;pwned\\agone\\x1b[31m\n");

  WriteFile(
      dir_.Join("hosts.yml"),
      host_ + ":\n  user: \"ev\\e[2Jil\\r\\nme\"\n  oauth_token: \"tok-\\e[31mxyz\\u00e9\\u00e9\\u00e9\\u00e9\"\n");
  auto status = run({"auth", "status"});
  EXPECT_EQ(status.exit_code, 0) << status.err;
  EXPECT_EQ(status.out,
            host_ + "\n  ✓ Logged in as ev\\x1b[2Jil\\r\\nme\n  ✓ Auth: bearer\n  ✓ Credential: ****éééé\n");
}

TEST_F(HostileServer, SchemesMatchInAnyCase) {
  auto r = run({"alerts", "get-alerts", "--hostname", "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), std::string("Bearer ") + kPlatformToken);
}

TEST_F(HostileServer, TLSToAPlainHTTPServerSuggestsTheHTTPForm) {
  const std::string host = server_.Host();
  for (bool insecure : {false, true}) {
    std::vector<std::string> args = {"auth", "login", "--hostname", host, "--with-token"};
    if (insecure) args.push_back("--insecure");
    auto r = run(args, "tok");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(
        r.err.ends_with("\n\nThe server does not speak TLS on this port.\n"
                        "If it serves plain HTTP, re-run with --hostname http://" +
                        host + "\n"))
        << r.err;
    EXPECT_EQ(r.err.find("--insecure"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quarn::testing
