// `auth login` and the hidden `login` run in-process against real hosts files and loopback servers.
#include <gtest/gtest.h>

#include "config/hosts.h"
#include "device_server.h"
#include "harness.h"
#include "support/current_user_route.h"
#include "support/temp_dir.h"

namespace quarn::auth {
namespace {

using ::quarn::testing::ReadFile;
using ::quarn::testing::ScopedEnv;
using ::quarn::testing::TempDir;
using testing::kDeviceManifest;
using testing::kSystemManifest;
using testing::Outcome;

class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    ::quarn::testing::ServeCurrentUser(server_, status_, answer_);
    server_.Start();
    host_ = server_.URL();
  }
  Outcome run(std::vector<std::string> args, const std::string& input = "",
              const std::string& manifest = kSystemManifest) {
    return testing::Run(manifest, std::move(args), input, clock_.Get());
  }
  std::optional<config::HostEntry> stored(const std::string& host) {
    auto hosts = config::LoadHosts(testing::LoadManifest(kSystemManifest)->cli);
    EXPECT_TRUE(hosts);
    return hosts->Get(host);
  }
  std::string hostsFile() const { return ReadFile(dir_.Join("hosts.yml")); }

  TempDir dir_;
  ScopedEnv config_dir_{"TELVIO_CONFIG_DIR", dir_.Path()};
  ::quarn::testing::TestServer server_;
  std::string host_;
  int status_ = 200;
  std::string answer_ = R"({"status":"success","data":{"id":"u-7","displayName":"Ok User","email":"ok@example.com"}})";
  testing::FakeClock clock_;
};

TEST_F(Login, HostnamePromptThenTokenLine) {
  auto r = run({"auth", "login"}, host_ + "/\n  tok-1  \n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "? Hostname: ✓ Authenticated as ok@example.com\n✓ Logged in to " + host_ + "\n");
  config::HostEntry want;
  want.oauth_token = "tok-1";
  want.user = "ok@example.com";
  EXPECT_EQ(stored(host_), want);
}

TEST_F(Login, HiddenRootLoginIsTheSameCommand) {
  auto r = run({"login", "--hostname", host_, "--skip-validate"}, "tok\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(stored(host_)->oauth_token, "tok");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(Login, CredentialTypes) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    std::string input;
    std::string want_err;  // prompts before the confirmations
    config::HostEntry want;
    std::pair<std::string, std::string> sent;  // the credential header of the validation request
  };
  auto entry = [](auto fill) {
    config::HostEntry e;
    e.user = "ok@example.com";
    fill(e);
    return e;
  };
  const Case cases[] = {
      {"bearer chosen",
       {"--auth-type", " Bearer "},
       "t\n",
       "",
       entry([](auto& e) { e.auth_type = "bearer", e.oauth_token = "t"; }),
       {"Authorization", "Bearer t"}},
      // A first line that is empty shows the whole input being read, not one line.
      {"whole input as token",
       {"--with-token"},
       "\n  tok-all  \n\n",
       "",
       entry([](auto& e) { e.oauth_token = "tok-all"; }),
       {"Authorization", "Bearer tok-all"}},
      {"api key with header answer",
       {"--auth-type", "apikey"},
       "k-1\nX-Custom\n",
       "? Header name [X-API-Key]: ",
       entry([](auto& e) { e.auth_type = "apikey", e.api_key = "k-1", e.api_key_header = "X-Custom"; }),
       {"X-Custom", "k-1"}},
      {"api key with default header",
       {"--auth-type", "apikey"},
       "k-1\n\n",
       "? Header name [X-API-Key]: ",
       entry([](auto& e) { e.auth_type = "apikey", e.api_key = "k-1"; }),
       {"X-Api-Key", "k-1"}},
      {"api key from all input",
       {"--auth-type", "apikey", "--with-token"},
       "\nk-2\n",
       "",
       entry([](auto& e) { e.auth_type = "apikey", e.api_key = "k-2"; }),
       {"X-Api-Key", "k-2"}},
      {"basic in two lines",
       {"--auth-type", "BASIC"},
       "bob\nhunter2\n",
       "? Username: ",
       entry([](auto& e) { e.auth_type = "basic", e.basic_user = "bob", e.basic_password = "hunter2"; }),
       {"Authorization", "Basic Ym9iOmh1bnRlcjI="}},
      {"basic with empty password",
       {"--auth-type", "basic", "--with-token"},
       "bob\n",
       "? Username: ",
       entry([](auto& e) { e.auth_type = "basic", e.basic_user = "bob"; }),
       {"Authorization", "Basic Ym9iOg=="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"auth", "login", "--hostname", host_};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = run(args, c.input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, c.want_err + "✓ Authenticated as ok@example.com\n✓ Logged in to " + host_ + "\n");
    EXPECT_EQ(stored(host_), c.want);
    EXPECT_EQ(server_.Requests().back().Header(c.sent.first), c.sent.second);
  }
}

TEST_F(Login, ManifestHeaderNameIsOfferedAndKept) {
  const std::string manifest = std::string(kSystemManifest) + "  api_key_header: X-Team-Key\n";
  auto r = run({"auth", "login", "--hostname", host_, "--auth-type", "apikey", "--skip-validate"}, "k\n\n", manifest);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "? Header name [X-Team-Key]: ✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(stored(host_)->api_key_header, "X-Team-Key");
}

TEST_F(Login, DefaultTypeFromTheManifest) {
  const std::string manifest = std::string(kSystemManifest) + "  default_type: basic\n";
  auto r = run({"auth", "login", "--hostname", host_, "--skip-validate"}, "u\np\n", manifest);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(stored(host_)->auth_type, "basic");
}

TEST_F(Login, FailuresLeaveTheHostsFileAsItWas) {
  ASSERT_EQ(run({"auth", "login", "--hostname", "keep.example", "--skip-validate"}, "old\n").exit_code, 0);
  const std::string before = hostsFile();
  ASSERT_FALSE(before.empty());

  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string want;
    int code;
  };
  const std::string h = host_;
  const Case cases[] = {
      {{"auth", "login"}, " \n", "? Hostname: Error: hostname is required (use --hostname)\n", 1},
      {{"auth", "login", "--with-token"}, "tok", "Error: hostname is required (use --hostname)\n", 1},
      {{"auth", "login", "--hostname", "   "}, "tok\n", "Error: invalid hostname \"   \": it names no host\n", 1},
      {{"auth", "login"}, "//\n", "? Hostname: Error: invalid hostname \"//\": it names no host\n", 1},
      {{"auth", "login", "--hostname", "https:///"},
       "",
       "Error: invalid hostname \"https:///\": it names no host\n",
       1},
      {{"auth", "login", "--hostname", "a\x1b[2Jb"},
       "tok\n",
       "Error: invalid hostname \"a\\x1b[2Jb\": it contains a control or invisible character\n",
       1},
      {{"auth", "login", "--hostname", h}, "\n", "Error: empty token\n", 1},
      {{"auth", "login", "--hostname", h, "--with-token"}, " \n ", "Error: empty token\n", 1},
      {{"auth", "login", "--hostname", h, "--auth-type", "basic"}, "\n", "? Username: Error: empty username\n", 1},
      {{"auth", "login", "--hostname", h, "--auth-type", "apikey"}, "", "Error: empty API key\n", 1},
      {{"auth", "login", "--hostname", h, "--auth-type", "token"},
       "",
       "Error: unknown auth type: \"token\" (use bearer, apikey, basic, or oauth)\n",
       1},
      {{"auth", "login", "--hostname", h, "--auth-type", "oauth", "--with-token"},
       "",
       "Error: --with-token cannot be used with --auth-type oauth\n",
       1},
      {{"auth", "login", "--hostname", h, "--device-auth", "--auth-type", "ApiKey"},
       "",
       "Error: --device-auth cannot be used with --auth-type apikey\n",
       1},
      {{"auth", "login", "--hostname", h, "--device-auth"},
       "",
       "Error: auth.login with type oauth_device is required for --auth-type oauth\n",
       1},
  };
  for (const Case& c : cases) {
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.exit_code, c.code) << c.want;
    EXPECT_EQ(r.err, c.want);
    EXPECT_EQ(hostsFile(), before);
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(Login, ValidationFailureExitsThreeAndStoresNothing) {
  status_ = 401;
  answer_ = R"({"message":"invalid token"})";
  auto r = run({"auth", "login", "--hostname", host_}, "bad\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "Error: credential validation failed against " + host_ + ": GET " + host_ +
                       "/api/v2/users/me: HTTP 401: {\"message\":\"invalid token\"}\n");
  EXPECT_EQ(hostsFile(), "");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer bad");
}

TEST_F(Login, ValidationWithoutAUserStoresNone) {
  answer_ = R"([{"uid":"d1"}])";
  auto r = run({"auth", "login", "--hostname", host_ + "/", "--with-token"}, "tok");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "✓ Logged in to " + host_ + "\n");
  EXPECT_EQ(stored(host_)->user, "");
}

// The stored password is the one validation checked, byte for byte, also when it is not UTF-8
// and needs quoting.
TEST_F(Login, PasswordIsStoredAsValidated) {
  const std::string password = "#p\xe9ss";
  auto r = run({"auth", "login", "--hostname", host_, "--auth-type", "basic"}, "ada\n" + password + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(server_.Requests().at(0).Header("Authorization"), "Basic YWRhOiNw6XNz");
  EXPECT_EQ(stored(host_)->basic_password, password);
}

TEST_F(Login, SecondLoginReplacesTheWholeEntry) {
  ASSERT_EQ(run({"auth", "login", "--hostname", host_, "--auth-type", "basic"}, "u\np\n").exit_code, 0);
  ASSERT_EQ(run({"auth", "login", "--hostname", host_, "--skip-validate", "--insecure"}, "t\n").exit_code, 0);
  config::HostEntry want;
  want.oauth_token = "t";
  want.insecure = true;
  EXPECT_EQ(stored(host_), want);
}

TEST_F(Login, DeviceFlowThroughTheCommand) {
  testing::DeviceServer device;
  device.SetPolls({{400, R"({"error":"authorization_pending"})"},
                   {200, R"({"status":"slow_down"})"},
                   {200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":900,"user":{"name":"Ada"}})"}});
  auto r = run({"auth", "login", "--hostname", device.URL(), "--device-auth", "--provider", "gh"}, "", kDeviceManifest);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "Open this URL to authenticate: https://example.test/device\nCode: ABCD-EFGH\n"
            "✓ Authenticated as Ada\n✓ Logged in to " +
                device.URL() + "\n");
  EXPECT_EQ(clock_.sleeps, (std::vector<std::chrono::seconds>{std::chrono::seconds(5), std::chrono::seconds(10)}));
  config::HostEntry want;
  want.auth_type = "bearer";
  want.login_type = "oauth_device";
  want.login_provider = "gh";
  want.oauth_token = "at-1";
  want.oauth_refresh_token = "rt-1";
  want.oauth_expires_at = 1'700'000'000 + 15 + 900;
  want.user = "Ada";
  EXPECT_EQ(stored(device.URL()), want);
}

TEST_F(Login, DeviceFlowStates) {
  struct Case {
    const char* name;
    testing::Reply reply;
    int code;
    std::string want;
  };
  testing::DeviceServer device;
  const std::string token_url = "POST " + device.URL() + "/device/token";
  const Case cases[] = {
      {"denied", {200, R"({"status":"denied"})"}, 1, "Error: oauth login denied\n"},
      {"expired", {400, R"({"error":"expired_token"})"}, 1, "Error: oauth login expired\n"},
      {"pending until the code expires",
       {400, R"({"error":"authorization_pending"})"},
       1,
       "Error: oauth login expired\n"},
      {"server error", {500, ""}, 3, "Error: poll oauth login: " + token_url + ": HTTP 500: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.SetPolls({c.reply});
    auto r = run({"auth", "login", "--hostname", device.URL(), "--auth-type", "oauth"}, "", kDeviceManifest);
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.err, "Open this URL to authenticate: https://example.test/device\nCode: ABCD-EFGH\n" + c.want);
    EXPECT_EQ(hostsFile(), "");
  }
}

TEST_F(Login, DeviceAuthGivesWayToAManifestDefault) {
  testing::DeviceServer device;
  device.SetPolls({{200, R"({"access_token":"at"})"}});
  const std::string manifest = std::string(kDeviceManifest) + "  default_type: apikey\n";
  auto r = run({"auth", "login", "--hostname", device.URL(), "--device-auth", "--skip-validate"}, "", manifest);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(stored(device.URL())->oauth_token, "at");
}

}  // namespace
}  // namespace quarn::auth
