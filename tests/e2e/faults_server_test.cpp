// The program against servers that break off, stall, loop or send what no one expects: each
// case ends in a clear message and its exit code, within a bounded time, and never writes the
// hosts file. (Oversized headers and long Retry-After waits: failure_reports_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/raw_server.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

using std::chrono::seconds;
using After = RawServer::AfterResponse;

constexpr int kDeep = 100000;
constexpr int kSpeed = 30;

std::string deepArray() { return std::string(kDeep, '[') + std::string(kDeep, ']'); }

class ServerFaults : public ::testing::Test {
 protected:
  // Runs the program logged in to `url`, on a clock kSpeed times faster than real time; the
  // hosts file must come out byte for byte as it went in, with nothing written beside it.
  ProcessResult runAgainst(const std::string& url, std::vector<std::string> args, const std::string& input = "") {
    const std::string hosts = url + ":\n  auth_type: bearer\n  oauth_token: e2e-token\n";
    WriteFile(dir_.Join("hosts.yml"), hosts);
    args.insert(args.begin(), TelvioBinary());
    std::vector<std::string> env = FastClock(kSpeed);
    env.insert(env.end(), {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + url});
    auto r = RunProcess(args, input, env);
    EXPECT_EQ(ReadFile(dir_.Join("hosts.yml")), hosts) << args[1] << " " << args[2] << " wrote the hosts file";
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
      entries.push_back(e.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"hosts.yml"}) << args[1] << " " << args[2];
    return r;
  }

  TempDir dir_;
};

TEST_F(ServerFaults, AnswersCutShortOrStalledEndInAClearError) {
  const std::string json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* name;
    std::string response;
    After after;
    std::string message;  // after "Error: "; <url> stands for the request's URL
    seconds at_least{0};
  };
  const Case cases[] = {
      {"closed at once", "", After::kClose, "GET <url>: the server closed the connection without answering"},
      {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", After::kClose,
       "GET <url>: the server closed the connection before the end of the response headers"},
      {"closed inside the body", json + "Content-Length: 100\r\n\r\n{\"a\":", After::kClose,
       "read response: the server closed the connection after 5 of the 100 body bytes it announced"},
      {"chunked body without its last chunk", json + "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n",
       After::kClose, "read response: the server closed the connection before the end of the body"},
      // The exchange's whole time limit (30 seconds) ends a body that stops arriving.
      {"stalled inside the body", json + "Content-Length: 100\r\n\r\n{\"a\":", After::kStall,
       "read response: timed out after 30s", seconds(30)},
  };
  for (const Case& c : cases) {
    RawServer server(c.response, c.after);
    const std::string url = server.URL() + "/api/v1/alerts";
    const auto start = std::chrono::steady_clock::now();
    auto r = runAgainst(server.URL(), {"alerts", "get-alerts"});
    const auto took = std::chrono::steady_clock::now() - start;
    std::string message = c.message;
    if (auto at = message.find("<url>"); at != std::string::npos) message.replace(at, 5, url);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "Error: " + message + "\n") << c.name;
    // On the program's own clock it waited out the limit, and not much longer.
    EXPECT_GE(took * kSpeed, c.at_least) << c.name;
    EXPECT_LT(took, c.at_least / kSpeed + seconds(5)) << c.name;
  }
}

// Scripted answers, one per request to a path; the last one repeats.
class ScriptedServer : public ServerFaults {
 protected:
  struct Answer {
    int status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  void SetUp() override {
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      const auto& answers = scripts_.at(req.path);
      const Answer& a = answers[std::min(hits_[req.path]++, answers.size() - 1)];
      res.status = a.status;
      for (const auto& [name, value] : a.headers) res.set_header(name, value);
      res.set_content(a.body, "application/json");
    };
    for (const auto& [path, answers] : scripts_) {
      server_.Routes().Get(path, serve);
      server_.Routes().Post(path, serve);
    }
    server_.Start();
  }

  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    return runAgainst(server_.URL(), std::move(args), input);
  }
  std::string url(const std::string& path) const { return server_.URL() + path; }

  std::map<std::string, std::vector<Answer>> scripts_{
      {"/api/v1/channels/loop", {{302, "", {{"Location", "/api/v1/channels/loop"}}}}},
      // Retry-After values no wait can be taken from: each attempt falls back to the backoff.
      {"/api/v1/alerts",
       {{429, R"({"e":1})", {{"Retry-After", "-5"}}},
        {503, R"({"e":2})", {{"Retry-After", "99999999999999999999"}}},
        {429, R"({"e":3})", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}},
        {503, R"({"e":4})", {{"Retry-After", "soon"}}}}},
      {"/api/v1/channels/latin1", {{200, "{\"name\":\"caf\xe9 \xff\xfe\",\"ok\":\"\xc3\xa9\"}"}}},
      {"/api/v1/channels/latin1-error", {{404, "{\"error\":\"caf\xe9\"}"}}},
      {"/api/v1/channels/deep", {{200, deepArray()}}},
      {"/api/v1/channels", {{201, "{}"}}},
  };
  std::mutex mu_;
  std::map<std::string, size_t> hits_;
  TestServer server_;
};

TEST_F(ScriptedServer, ARedirectLoopStopsAtTheTenthRedirect) {
  auto r = run({"channels", "get-channel-by-id", "--id", "loop"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: GET " + url("/api/v1/channels/loop") + ": stopped after 10 redirects\n");
  EXPECT_EQ(server_.RequestCount(), 11u);
}

TEST_F(ScriptedServer, RetryAfterValuesThatNameNoWaitFallBackToTheBackoff) {
  const auto start = std::chrono::steady_clock::now();
  auto r = run({"alerts", "get-alerts", "--debug"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("[retry 1/3] 429 Too Many Requests - waiting 1s (Retry-After=-5)\n"
                       "[retry 2/3] 503 Service Unavailable - waiting 2s (Retry-After=99999999999999999999)\n"
                       "[retry 3/3] 429 Too Many Requests - waiting 4s (Retry-After=Wed, 21 Oct 2015 07:28:00 GMT)\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("\nError: GET " + url("/api/v1/alerts") + ": HTTP 503: {\"e\":4}\n")) << r.err;
  EXPECT_EQ(server_.RequestCount(), 4u);
  EXPECT_GE(took * kSpeed, seconds(7));
  EXPECT_LT(took, seconds(5));
}

TEST_F(ScriptedServer, InvalidUTF8IsShownReplacedOrEscapedNeverPassedToTheTerminal) {
  const std::string replaced = "caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--id", "latin1", "-o", "json"}, 0, "{\n  \"name\": \"" + replaced + "\",\n  \"ok\": \"é\"\n}\n", ""},
      {{"--id", "latin1", "-o", "yaml"}, 0, "name: " + replaced + "\nok: é\n", ""},
      {{"--id", "latin1"}, 0, "NAME" + std::string(5, ' ') + "OK\n" + replaced + "  é\n", ""},
      // Raw output is the body as it came.
      {{"--id", "latin1", "-o", "raw"}, 0, "{\"name\":\"caf\xe9 \xff\xfe\",\"ok\":\"\xc3\xa9\"}", ""},
      {{"--id", "latin1-error"}, 3, "",
       "Error: GET " + url("/api/v1/channels/latin1-error") + ": HTTP 404: {\"error\":\"caf\\xe9\"}\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"channels", "get-channel-by-id"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back();
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

TEST_F(ScriptedServer, AResponseNestedAHundredThousandLevelsDeepFailsEveryFormatThatReadsIt) {
  const auto tooDeep = [](const std::string& format) {
    return "Error: cannot format the response as " + format + ": it nests deeper than 10000 levels (use -o raw)\n";
  };
  struct Case {
    std::vector<std::string> flags;
    int exit_code;
    std::string err_end;
  };
  const Case cases[] = {
      {{"-o", "yaml"}, 1, tooDeep("yaml")},
      {{"-o", "table"}, 1, tooDeep("table")},
      {{"-o", "table", "--debug"}, 1, tooDeep("table")},
      {{"--jq", ".[0]"}, 1, "Error: jq: cannot read the response: Exceeds depth limit for parsing at line 1, column 257\n"},
      {{"-o", "raw"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"channels", "get-channel-by-id", "--id", "deep"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.flags[1];
    EXPECT_TRUE(r.err.ends_with(c.err_end)) << c.flags[1] << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.out, c.exit_code == 0 ? deepArray() : "") << c.flags[1];
  }
}

// A body file goes out as its bytes, unchanged; showing it (dry run, trace) must not choke on it.
TEST_F(ScriptedServer, ABodyFileNestedDeepOrNotUTF8GoesOutUnchanged) {
  const std::string bodies[] = {deepArray(), "{\"name\":\"caf\xe9\"}"};
  TempDir files;
  const std::string file = files.Join("body.json");
  for (const std::string& body : bodies) {
    WriteFile(file, body);
    for (const char* mode : {"--debug", "--dry-run"}) {
      const size_t before = server_.RequestCount();
      auto r = run({"channels", "create-channel", "-f", file, mode});
      EXPECT_EQ(r.exit_code, 0) << mode << ": " << r.err.substr(0, 300);
      if (std::string(mode) == "--dry-run") {
        EXPECT_EQ(server_.RequestCount(), before);
        EXPECT_NE(r.out.find("\"body\": "), std::string::npos) << r.out.substr(0, 300);
      } else {
        ASSERT_EQ(server_.RequestCount(), before + 1);
        EXPECT_TRUE(server_.Requests().back().body == body) << mode;
      }
    }
  }
}

}  // namespace
}  // namespace quarn::testing
