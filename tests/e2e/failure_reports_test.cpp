// What a user sees when something fails: output that cannot be written, values a flag cannot
// take, framework errors under -o json, servers asking for long waits or sending huge headers.
#include <gtest/gtest.h>

#include <chrono>

#include "support/process.h"
#include "support/raw_server.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

// The JSON error envelope as -o json prints it, for a message without characters to escape.
std::string envelope(const std::string& code, const std::string& message) {
  return "{\n  \"error\": {\n    \"code\": \"" + code + "\",\n    \"message\": \"" + message + "\"\n  }\n}\n";
}

// A config dir logged in to a local server: alerts answer 429 asking for five minutes, one
// channel answers 200.
class FailureReports : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server_.Routes();
    r.Get("/api/v1/alerts", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      res.set_header("Retry-After", "300");
      res.set_content(R"({"error":"slow down"})", "application/json");
    });
    r.Get("/api/v1/channels/1", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"id":1,"name":"ops"})", "application/json");
    });
    server_.Start();
    login(server_.URL());
  }

  void login(const std::string& host) {
    hosts_ += host + ":\n  auth_type: bearer\n  oauth_token: e2e-token\n";
    WriteFile(dir_.Join("hosts.yml"), hosts_);
  }

  std::vector<std::string> env(const std::string& host) const {
    return {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host};
  }

  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, "", env(server_.URL()));
  }

  // The program with its standard output on a device that is always full.
  ProcessResult runIntoFullDevice(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full", TelvioBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, "", env(server_.URL()));
  }

  TempDir dir_;
  TestServer server_;
  std::string hosts_;
};

TEST_F(FailureReports, OutputThatCannotBeWrittenFailsTheCommand) {
  const std::vector<std::vector<std::string>> commands = {
      {"commands", "schema", "--json"},
      {"commands", "show", "alerts", "get-alerts", "--json"},
      {"commands", "show", "alerts", "get-alerts"},
      {"commands"},
      {"commands", "--json"},
      {"search", "--json", "list", "dashboards"},
      {"search", "list", "dashboards"},
      {"channels", "create-channel", "--set", "name=x", "--dry-run"},
      {"channels", "get-channel-by-id", "--id", "1"},
      {"channels", "get-channel-by-id", "--id", "1", "-o", "yaml"},
      {"__quarn", "version"},
      {"__quarn", "completion", "bash"},
      {"--version"},
      {"--help"},
  };
  for (const auto& args : commands) {
    auto r = runIntoFullDevice(args);
    EXPECT_EQ(r.exit_code, 1) << args.front() << " " << args.back();
    EXPECT_EQ(r.err, "Error: write output: no space left on device\n") << args.front() << " " << args.back();
  }
  auto json = runIntoFullDevice({"commands", "schema", "--json", "-o", "json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.err, envelope("general", "write output: no space left on device"));
}

TEST_F(FailureReports, FlagValuesAreJudgedInPlainWords) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {{"search", "--limit", "x", "dashboards"}, 1, "Error: invalid value \"x\" for --limit: not an integer\n"},
      {{"search", "--limit", "99999999999999999999", "dashboards"}, 1,
       "Error: invalid value \"99999999999999999999\" for --limit: out of range\n"},
      {{"search", "--limit", "3000000000", "dashboards"}, 0, ""},
      {{"gateway", "get-ingestion-keys", "--all", "--max-pages", "2147483648", "--dry-run"}, 0, ""},
      {{"gateway", "get-ingestion-keys", "--max-pages", "9223372036854775807", "--dry-run"}, 0, ""},
      {{"gateway", "get-ingestion-keys", "--max-pages=1.5"}, 1,
       "Error: invalid value \"1.5\" for --max-pages: not an integer\n"},
      {{"gateway", "get-ingestion-keys", "--all=maybe"}, 1,
       "Error: invalid value \"maybe\" for --all: not true or false\n"},
  };
  for (const Case& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[2] << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.args[2];
  }
}

TEST_F(FailureReports, FrameworkErrorsTakeTheJsonFormWheneverTheLineAsksForIt) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string unknown = "unknown command \\\"nosuch\\\" for \\\"telvio\\\"";
  const Case cases[] = {
      {{"-o", "json", "nosuch"}, unknown},
      {{"nosuch", "-ojson"}, unknown},
      {{"--output=json", "nosuch"}, unknown},
      {{"nosuch", "--output", "json"}, unknown},
      {{"alerts", "get-alerts", "--bogus", "-o", "json"}, "unknown flag: --bogus"},
      {{"-o", "json", "alerts", "get-alerts", "--bogus"}, "unknown flag: --bogus"},
      {{"search", "--limit", "x", "-o", "json", "q"}, "invalid value \\\"x\\\" for --limit: not an integer"},
  };
  for (const Case& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
    EXPECT_EQ(r.err, envelope("general", c.message)) << c.args[0] << " " << c.args[1];
  }
  auto plain = run({"-o", "yaml", "nosuch"});
  EXPECT_EQ(plain.err, "Error: unknown command \"nosuch\" for \"telvio\"\n");
}

TEST_F(FailureReports, ARetryAfterBeyondTheLimitReportsTheAnswer) {
  const auto start = std::chrono::steady_clock::now();
  auto r = run({"alerts", "get-alerts"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "Error: GET " + server_.URL() +
                       "/api/v1/alerts: HTTP 429: {\"error\":\"slow down\"}; gave up: Retry-After 300s is beyond the "
                       "30s limit\n");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(FailureReports, OversizedResponseHeadersAreNamed) {
  std::string many;
  for (int i = 0; i < 20; ++i) many += "X-Filler-" + std::to_string(i) + ": " + std::string(60 * 1024, 'a') + "\r\n";
  const std::string responses[] = {
      "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\nContent-Length: 2\r\n\r\n{}",
      "HTTP/1.1 200 OK\r\n" + many + "Content-Length: 2\r\n\r\n{}",
  };
  for (const std::string& response : responses) {
    RawServer raw(response);
    login(raw.URL());
    auto r = RunProcess({TelvioBinary(), "alerts", "get-alerts"}, "", env(raw.URL()));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "Error: GET " + raw.URL() + "/api/v1/alerts: response header too large\n");
  }
}

}  // namespace
}  // namespace quarn::testing
