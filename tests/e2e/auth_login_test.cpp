// The auth commands as a process with piped standard input, against a local platform stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <thread>
#include <utility>

#include "support/current_user_route.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

class AuthProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeCurrentUser(server_, status_, answer_);
    server_.Start();
    host_ = server_.URL();
  }
  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST="});
  }
  std::string hostsFile() const { return ReadFile(dir_.Join("hosts.yml")); }
  RecordedRequest lastRequest() const {
    auto all = server_.Requests();
    return all.empty() ? RecordedRequest{} : all.back();
  }

  TempDir dir_;
  TestServer server_;
  std::string host_;
  int status_ = 200;
  std::string answer_ =
      R"({"status":"success","data":{"id":"u-01","displayName":"Ana Souza","email":"ana@example.com","isRoot":true}})";
};

TEST_F(AuthProcess, BearerWithTokenFromStandardInput) {
  auto r = run({"auth", "login", "--hostname", host_ + "/", "--with-token"}, "\n  tok-123456789  \n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "✓ Authenticated as ana@example.com\n✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(lastRequest().target, "/api/v2/users/me");
  EXPECT_EQ(lastRequest().Header("Authorization"), "Bearer tok-123456789");
  EXPECT_EQ(hostsFile(), host_ + ":\n  user: ana@example.com\n  oauth_token: tok-123456789\n");
  struct stat st {};
  ASSERT_EQ(stat(dir_.Join("hosts.yml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto status = run({"auth", "status"});
  ASSERT_EQ(status.exit_code, 0) << status.err;
  EXPECT_EQ(status.out, host_ + "\n  ✓ Logged in as ana@example.com\n  ✓ Auth: bearer\n  ✓ Credential: ****6789\n");
  EXPECT_EQ(status.err, "");
}

TEST_F(AuthProcess, APIKeyWithHeaderAnswer) {
  auto r = run({"auth", "login", "--hostname", host_, "--auth-type", "apikey"}, "key-0123456789\nX-Grafana-Key\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "? Header name [X-API-Key]: ✓ Authenticated as ana@example.com\n✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(lastRequest().Header("X-Grafana-Key"), "key-0123456789");
  EXPECT_FALSE(lastRequest().HasHeader("Authorization"));
  EXPECT_EQ(hostsFile(), host_ +
                             ":\n  auth_type: apikey\n  user: ana@example.com\n  api_key: key-0123456789\n"
                             "  api_key_header: X-Grafana-Key\n");
  auto status = run({"auth", "status", "--hostname", host_});
  EXPECT_EQ(status.out, host_ + "\n  ✓ Logged in as ana@example.com\n  ✓ Auth: apikey\n  ✓ Credential: ****6789\n");
}

TEST_F(AuthProcess, BasicWithTwoLinesAndNoPasswordPrompt) {
  auto r = run({"login", "--hostname", host_, "--auth-type", "basic"}, "ada\ns3cret pass\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "? Username: ✓ Authenticated as ana@example.com\n✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(lastRequest().Header("Authorization"), "Basic YWRhOnMzY3JldCBwYXNz");
  auto status = run({"auth", "status"});
  EXPECT_EQ(status.out, host_ + "\n  ✓ Logged in as ana@example.com\n  ✓ Auth: basic\n  ✓ Credential: ada:****\n");
}

TEST_F(AuthProcess, ValidationFailureExitsThreeAndKeepsTheFile) {
  ASSERT_EQ(run({"auth", "login", "--hostname", "other.example", "--with-token", "--skip-validate"}, "t").exit_code, 0);
  const std::string before = hostsFile();
  status_ = 401;
  answer_ = R"({"message":"Unauthorized"})";
  auto r = run({"auth", "login", "--hostname", host_, "--with-token"}, "bad-token");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "Error: credential validation failed against " + host_ + ": GET " + host_ +
                       "/api/v2/users/me: HTTP 401: {\"message\":\"Unauthorized\"}\n");
  EXPECT_EQ(hostsFile(), before);

  auto json = run({"auth", "login", "--hostname", host_, "--with-token", "-o", "json"}, "bad-token");
  EXPECT_EQ(json.exit_code, 3);
  EXPECT_NE(json.err.find("\"code\": \"api_error\""), std::string::npos) << json.err;
}

// Without an email the display name names the user, without either the id.
TEST_F(AuthProcess, TheUserIsTheEmailElseTheDisplayNameElseTheId) {
  struct Case {
    const char* data;
    const char* user;  // "" when none is stored
  };
  const Case cases[] = {
      {R"({"id":"u-01","displayName":"Ana Souza","email":""})", "Ana Souza"},
      {R"({"id":"u-01"})", "u-01"},
      {R"({})", ""},
  };
  for (const Case& c : cases) {
    answer_ = std::string(R"({"status":"success","data":)") + c.data + "}";
    auto r = run({"auth", "login", "--hostname", host_, "--with-token"}, "tok");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string user = c.user;
    EXPECT_EQ(r.err, (user.empty() ? "" : "✓ Authenticated as " + user + "\n") + "✓ Logged in to " + host_ + "\n");
    auto status = run({"auth", "status"});
    EXPECT_EQ(status.out, host_ + "\n  ✓ Logged in as " +
                              (user.empty() ? "(unknown — run `telvio auth login` to validate)" : user) +
                              "\n  ✓ Auth: bearer\n  ✓ Credential: ****\n");
  }
}

TEST_F(AuthProcess, SkipValidateSendsNothing) {
  auto r = run({"auth", "login", "--hostname", host_, "--skip-validate"}, "tok\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(hostsFile(), host_ + ":\n  oauth_token: tok\n");
}

TEST_F(AuthProcess, HostnameIsNormalised) {
  auto r = run({"auth", "login", "--skip-validate"}, "  https://api.example.com//  \ntok\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "? Hostname: ✓ Logged in to api.example.com\n");
  EXPECT_EQ(hostsFile(), "api.example.com:\n  oauth_token: tok\n");

  auto missing = run({"auth", "login", "--with-token"}, "tok");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: hostname is required (use --hostname)\n");
}

TEST_F(AuthProcess, HostnamesThatNameNoHostOrHideCharactersAreRefused) {
  struct Case {
    std::string hostname;
    std::string err;
  };
  const Case cases[] = {
      {"   ", "Error: invalid hostname \"   \": it names no host\n"},
      {"//", "Error: invalid hostname \"//\": it names no host\n"},
      {"/", "Error: invalid hostname \"/\": it names no host\n"},
      {"a\tb", "Error: invalid hostname \"a\\tb\": it contains a control or invisible character\n"},
  };
  for (const Case& c : cases) {
    auto r = run({"auth", "login", "--hostname=" + c.hostname, "--skip-validate"}, "tok\n");
    EXPECT_EQ(r.exit_code, 1) << c.hostname;
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(hostsFile(), "");
}

// A hostname that reads as YAML syntax must not make the file unreadable for every host.
TEST_F(AuthProcess, HostnameThatLooksLikeYAMLKeepsTheFileReadable) {
  ASSERT_EQ(run({"auth", "login", "--hostname", "a.example", "--skip-validate"}, "token-a\n").exit_code, 0);
  auto r = run({"auth", "login", "--hostname=--- x", "--skip-validate"}, "token-x\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto status = run({"auth", "status"});
  ASSERT_EQ(status.exit_code, 0) << status.err;
  EXPECT_NE(status.out.find("--- x\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("a.example\n"), std::string::npos) << status.out;
}

// Runs two commands as processes at the same time.
std::pair<ProcessResult, ProcessResult> together(const std::function<ProcessResult()>& a,
                                                 const std::function<ProcessResult()>& b) {
  ProcessResult ra;
  std::thread t([&] { ra = a(); });
  ProcessResult rb = b();
  t.join();
  return {ra, rb};
}

TEST_F(AuthProcess, ConcurrentLoginsToTwoHostsBothStay) {
  constexpr int kPairs = 20;
  for (int i = 0; i < kPairs; ++i) {
    const std::string a = "a" + std::to_string(i) + ".example", b = "b" + std::to_string(i) + ".example";
    auto [ra, rb] = together([&] { return run({"auth", "login", "--hostname", a, "--skip-validate"}, "ta\n"); },
                             [&] { return run({"auth", "login", "--hostname", b, "--skip-validate"}, "tb\n"); });
    ASSERT_EQ(ra.exit_code, 0) << ra.err;
    ASSERT_EQ(rb.exit_code, 0) << rb.err;
  }
  const std::string file = hostsFile();
  for (int i = 0; i < kPairs; ++i) {
    EXPECT_NE(file.find("a" + std::to_string(i) + ".example:"), std::string::npos) << "lost login a" << i;
    EXPECT_NE(file.find("b" + std::to_string(i) + ".example:"), std::string::npos) << "lost login b" << i;
  }
}

TEST_F(AuthProcess, LogoutRacingALoginStaysLoggedOut) {
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) {
    const std::string a = "a" + std::to_string(i) + ".example", b = "b" + std::to_string(i) + ".example";
    ASSERT_EQ(run({"auth", "login", "--hostname", a, "--skip-validate"}, "ta\n").exit_code, 0);
    auto [out, in] = together([&] { return run({"auth", "logout", "--hostname", a}); },
                              [&] { return run({"auth", "login", "--hostname", b, "--skip-validate"}, "tb\n"); });
    ASSERT_EQ(out.exit_code, 0) << out.err;
    ASSERT_EQ(in.exit_code, 0) << in.err;
    const std::string file = hostsFile();
    EXPECT_EQ(file.find(a + ":"), std::string::npos) << "logged-out " << a << " came back";
    EXPECT_NE(file.find(b + ":"), std::string::npos) << "lost login " << b;
  }
}

TEST_F(AuthProcess, StatusAndLogout) {
  auto none = run({"auth", "status"});
  EXPECT_EQ(none.exit_code, 4);
  EXPECT_EQ(none.err,
            "Error: not logged in to any telvio host; run `telvio auth login` to authenticate: not authenticated\n");
  auto nothing = run({"auth", "logout"});
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_EQ(nothing.err, "Error: not logged in to any host\n");

  ASSERT_EQ(run({"auth", "login", "--hostname", "b.example", "--skip-validate"}, "token-b-12345\n").exit_code, 0);
  ASSERT_EQ(run({"auth", "login", "--hostname", "a.example", "--skip-validate"}, "token-a\n").exit_code, 0);
  auto status = run({"auth", "status"});
  ASSERT_EQ(status.exit_code, 0) << status.err;
  const std::string unknown = "  ✓ Logged in as (unknown — run `telvio auth login` to validate)\n  ✓ Auth: bearer\n";
  EXPECT_EQ(status.out,
            "a.example\n" + unknown + "  ✓ Credential: ****\nb.example\n" + unknown + "  ✓ Credential: ****2345\n");

  auto many = run({"auth", "logout"});
  EXPECT_EQ(many.exit_code, 1);
  EXPECT_EQ(many.err, "Error: multiple hosts configured, specify --hostname (have: a.example, b.example)\n");
  auto one = run({"auth", "logout", "--hostname", "https://a.example/"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(one.err, "✓ Logged out of https://a.example/\n");
  auto last = run({"auth", "logout"});
  ASSERT_EQ(last.exit_code, 0) << last.err;
  EXPECT_EQ(last.err, "✓ Logged out of b.example\n");
  EXPECT_EQ(run({"auth", "status"}).exit_code, 4);
}

}  // namespace
}  // namespace quarn::testing
