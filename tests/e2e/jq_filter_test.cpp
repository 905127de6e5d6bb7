// --jq: responses cut down in place, run as a process against a local server.
#include <gtest/gtest.h>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

const std::string kWide = "123456789012345678901234567890";

class JqFilter : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    auto& r = server_.Routes();
    r.Get("/api/v1/alerts", [json](const httplib::Request&, httplib::Response& res) {
      json(
          res, 200,
          R"({"status":"success","data":[{"fingerprint":"f1","startsAt":"2026-01-01","endsAt":"","generatorURL":"u1"},)"
          R"({"fingerprint":"f22","startsAt":"2026-01-02","endsAt":"x","generatorURL":"u2"}]})");
    });
    r.Get("/api/v1/domains/wide", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 200, R"([{"id":)" + kWide + R"(,"total":-18446744073709551616,"seq":9007199254740993}])");
    });
    r.Post("/api/v1/export_raw_data",
           [](const httplib::Request&, httplib::Response& res) { res.set_content("a,b\n1,2\n", "text/csv"); });
    // Pages numbered from 1 (absent means the first), two keys a page, in the platform's envelope.
    r.Get("/api/v2/gateway/ingestion_keys", [json](const httplib::Request& req, httplib::Response& res) {
      const std::string page = req.has_param("page") ? req.get_param_value("page") : "1";
      json(res, 200,
           R"({"status":"success","data":{"keys":)" +
               (page == "1"   ? R"([{"id":1,"name":"a"},{"id":2,"name":"b"}])"
                : page == "2" ? R"([{"id":9007199254740993,"name":"c"},{"id":)" + kWide + R"(,"name":"d"}])"
                              : std::string("[]")) +
               "}}");
    });
    // A long-running clone: 202 with a Location, then the result.
    r.Post("/api/v2/dashboards/5/clone", [json](const httplib::Request&, httplib::Response& res) {
      res.set_header("Location", "/api/v2/operations/op-1");
      json(res, 202, R"({"status":"accepted"})");
    });
    r.Get("/api/v2/operations/op-1", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 200, R"({"status":"success","data":{"id":901,"title":"copy"}})");
    });
    StartLoggedIn();
  }
};

TEST_F(JqFilter, SelectsAMember) {
  for (const char* format : {"json", "yaml", "raw", "table"}) {
    auto r = run({"alerts", "get-alerts", "--jq", ".data | length", "-o", format});
    ASSERT_EQ(r.exit_code, 0) << format << ": " << r.err;
    EXPECT_EQ(r.out, "2\n") << format;
    EXPECT_EQ(r.err, "") << format;
  }
  auto text = run({"alerts", "get-alerts", "--jq", ".data[0].fingerprint"});
  EXPECT_EQ(text.out, "f1\n");
}

TEST_F(JqFilter, MapsAListToAFewFieldsInEachFormat) {
  const std::pair<const char*, std::string> cases[] = {
      {"json",
       "{\n  \"at\": \"2026-01-01\",\n  \"fingerprint\": \"f1\"\n}\n"
       "{\n  \"at\": \"2026-01-02\",\n  \"fingerprint\": \"f22\"\n}\n"},
      {"yaml", "at: \"2026-01-01\"\nfingerprint: f1\n---\nat: \"2026-01-02\"\nfingerprint: f22\n"},
      {"raw", "{\"at\":\"2026-01-01\",\"fingerprint\":\"f1\"}\n{\"at\":\"2026-01-02\",\"fingerprint\":\"f22\"}\n"},
      // The program chose the fields: the operation's default columns do not drop one.
      {"table", "AT          FINGERPRINT\n2026-01-01  f1\n2026-01-02  f22\n"},
  };
  for (const auto& [format, want] : cases) {
    auto r = run({"alerts", "get-alerts", "--jq", ".data[] | {fingerprint, at: .startsAt}", "-o", format});
    ASSERT_EQ(r.exit_code, 0) << format << ": " << r.err;
    EXPECT_EQ(r.out, want) << format;
  }
  auto rows = run({"alerts", "get-alerts", "--jq", "[.data[] | {fingerprint, endsAt}]"});
  ASSERT_EQ(rows.exit_code, 0) << rows.err;
  EXPECT_EQ(rows.out, "ENDSAT  FINGERPRINT\n        f1\nx       f22\n");
}

TEST_F(JqFilter, AppliesToTheMergedPages) {
  auto r = run({"gateway", "get-ingestion-keys", "--per_page", "2", "--all", "--jq", ".data.keys | map(.id)", "-o", "raw"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[1,2,9007199254740993," + kWide + "]\n");
  EXPECT_EQ(server_.RequestCount(), 3u);
  auto names = run({"gateway", "get-ingestion-keys", "--per_page", "2", "--all", "--jq", ".data.keys[].name"});
  EXPECT_EQ(names.out, "a\nb\nc\nd\n");
}

TEST_F(JqFilter, AppliesToTheFinalBodyOfAWait) {
  auto r = run({"dashboard", "clone-dashboard-v2", "--id", "5", "--wait", "--jq", ".data.id"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "901\n");
  EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(JqFilter, AProgramThatDoesNotCompileSendsNothing) {
  const std::string message =
      "jq: syntax error, unexpected '|' (Unix shell quoting issues?) at <top-level>, line 1:\n"
      ".data |||";
  auto plain = run({"alerts", "get-alerts", "--jq", ".data |||"});
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "Error: " + message + "\n");
  auto json = run({"alerts", "get-alerts", "--jq", ".data |||", "-o", "json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.err,
            "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"jq: syntax error, unexpected '|' "
            "(Unix shell quoting issues?) at \\u003ctop-level\\u003e, line 1:\\n.data |||\"\n  }\n}\n");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(JqFilter, ARuntimeErrorEndsTheCommandAfterTheRequest) {
  auto r = run({"alerts", "get-alerts", "--jq", ".data.fingerprint"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: jq: Cannot index array with string \"fingerprint\"\n");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(JqFilter, AResponseThatIsNotJsonIsAnError) {
  auto r = run({"logs", "handle-export-raw-data-post", "--jq", "."});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: jq: cannot read the response: Invalid numeric literal at line 1, column 2\n");
}

TEST_F(JqFilter, IntegersPast2To53KeepTheirDigits) {
  const std::pair<const char*, std::string> cases[] = {
      {"json", "{\n  \"id\": " + kWide + ",\n  \"seq\": 9007199254740993,\n  \"total\": -18446744073709551616\n}\n"},
      {"yaml", "id: " + kWide + "\nseq: 9007199254740993\ntotal: -18446744073709551616\n"},
      {"raw", R"({"id":)" + kWide + R"(,"seq":9007199254740993,"total":-18446744073709551616})" + "\n"},
      {"table", "ID" + std::string(30, ' ') + "SEQ               TOTAL\n" + kWide +
                    "  9007199254740993  -18446744073709551616\n"},
  };
  for (const auto& [format, want] : cases) {
    auto r = run({"authdomains", "get-auth-domain", "--id", "wide", "--jq", ".[0] | {id, seq, total}", "-o", format});
    ASSERT_EQ(r.exit_code, 0) << format << ": " << r.err;
    EXPECT_EQ(r.out, want) << format;
  }
  // A number the program computes is its own: it has no literal to go back to.
  auto sum = run({"authdomains", "get-auth-domain", "--id", "wide", "--jq", ".[0].seq + 2"});
  EXPECT_EQ(sum.out, "9007199254740994\n");
}

TEST_F(JqFilter, DryRunIsRefused) {
  auto r = run({"channels", "create-channel", "--set", "name=x", "--dry-run", "--jq", ".method"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: --jq cannot be used with --dry-run: a dry run prints the request, not a response\n");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(JqFilter, IsAGlobalFlag) {
  auto r = run({"alerts", "get-alerts", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("      --jq string         Filter the response with a jq program\n"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace quarn::testing
