// Generated commands run as a process against a local server: requests, outputs, exit codes.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

constexpr const char* kToken = "e2e-token";

// A platform stand-in with the routes these tests need, and a config dir logged in to it.
class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    auto json = [](httplib::Response& res, int status, const std::string& body) {
      res.status = status;
      res.set_content(body, "application/json");
    };
    auto& r = server_.Routes();
    r.Get("/api/v1/alerts", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 200,
           R"({"status":"success","data":[{"fingerprint":"f1","startsAt":"2026-01-01","endsAt":"","generatorURL":"u1",)"
           R"("labels":{"alertname":"Ünïcode"}},{"fingerprint":"f22","startsAt":"2026-01-02","endsAt":"x","generatorURL":"u2"}]})");
    });
    r.Get(R"(/api/v1/domains/(.*))", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 200, R"({"id":12345678901234567890,"n":1000000,"b":"yes","s":"007","t":"a: b"})");
    });
    r.Post("/api/v1/export_raw_data", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("a,b\n1,2\n", "text/csv");
    });
    r.Post("/api/v1/channels", [json](const httplib::Request& req, httplib::Response& res) {
      json(res, 201, req.body);
    });
    r.Get("/api/v1/channels/404", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 404, R"({"error":"<boom> & bust"})");
    });
    // Pages numbered from 1 (absent means the first), two keys a page.
    r.Get("/api/v2/gateway/ingestion_keys", [json](const httplib::Request& req, httplib::Response& res) {
      const std::string page = req.has_param("page") ? req.get_param_value("page") : "1";
      json(res, 200, page == "1" ? R"([{"id":1},{"id":2}])" : page == "2" ? R"([{"id":9007199254740993}])" : "[]");
    });
    // A long-running clone: 202 with a Location, then 202 once more, then the result.
    r.Post("/api/v2/dashboards/5/clone", [json](const httplib::Request&, httplib::Response& res) {
      res.set_header("Location", "/api/v2/operations/op-1");
      json(res, 202, R"({"status":"accepted"})");
    });
    r.Get("/api/v2/operations/op-1", [json, polls = std::make_shared<int>(0)](const httplib::Request&,
                                                                          httplib::Response& res) {
      if (++*polls < 2) return json(res, 202, R"({"status":"running"})");
      json(res, 200, R"({"status":"success","data":{"id":901}})");
    });
    server_.Start();
    host_ = server_.URL();
    WriteFile(dir_.Join("hosts.yml"), host_ + ":\n  auth_type: bearer\n  oauth_token: " + kToken + "\n");
  }

  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
  }

  RecordedRequest last() const { return server_.Requests().back(); }

  TempDir dir_;
  TestServer server_;
  std::string host_;
};

TEST_F(Operations, TableIsTheDefaultOutput) {
  auto r = run({"alerts", "get-alerts"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "ENDSAT  FINGERPRINT  GENERATORURL  STARTSAT\n"
            "        f1           u1            2026-01-01\n"
            "x       f22          u2            2026-01-02\n");
  RecordedRequest req = last();
  EXPECT_EQ(req.target, "/api/v1/alerts");
  EXPECT_EQ(req.Header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(req.Header("Accept"), "application/json");
  EXPECT_EQ(req.Header("User-Agent"), "telvio");
}

TEST_F(Operations, JsonAndYamlKeepDigitsAndQuoteAmbiguousStrings) {
  auto json = run({"authdomains", "get-auth-domain", "--id", "a/b c", "-o", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(last().target, "/api/v1/domains/a%2Fb%20c");
  EXPECT_EQ(json.out,
            "{\n  \"b\": \"yes\",\n  \"id\": 12345678901234567890,\n  \"n\": 1000000,\n  \"s\": \"007\",\n"
            "  \"t\": \"a: b\"\n}\n");
  auto yaml = run({"authdomains", "get-auth-domain", "--id", "x", "-o", "yaml"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  YAML::Node doc = YAML::Load(yaml.out);
  EXPECT_EQ(doc["b"].as<std::string>(), "yes");
  EXPECT_EQ(doc["s"].as<std::string>(), "007");
  EXPECT_EQ(doc["t"].as<std::string>(), "a: b");
  EXPECT_EQ(doc["id"].as<uint64_t>(), 12345678901234567890u);
  EXPECT_NE(yaml.out.find("\"n\": 1e+06\n"), std::string::npos) << yaml.out;  // n alone reads as false in YAML 1.1
  auto raw = run({"authdomains", "get-auth-domain", "--id", "x", "-o", "raw"});
  EXPECT_EQ(raw.out, R"({"id":12345678901234567890,"n":1000000,"b":"yes","s":"007","t":"a: b"})");
}

TEST_F(Operations, ExportSendsDefaultFormatAndRejectsOthers) {
  auto r = run({"logs", "handle-export-raw-data-post", "-o", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(last().target, "/api/v1/export_raw_data?format=csv");
  EXPECT_EQ(r.out, "a,b\n1,2\n");
  size_t before = server_.RequestCount();
  auto bad = run({"logs", "handle-export-raw-data-post", "--format", "xml"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "Error: invalid value \"xml\" for --format: must be one of csv, jsonl\n");
  EXPECT_EQ(server_.RequestCount(), before);
}

TEST_F(Operations, BodyFromSetAndFromStdin) {
  auto set = run({"channels", "create-channel", "--set", "name=ops", "--set", "webhook_configs[0].max_alerts=5",
                  "--set-str", "email_configs[0].to=007", "-o", "raw"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(last().body, R"({"email_configs":[{"to":"007"}],"name":"ops","webhook_configs":[{"max_alerts":5}]})");
  EXPECT_EQ(last().Header("Content-Type"), "application/json");
  auto file = run({"channels", "create-channel", "-f", "-", "-o", "raw"}, R"({"name":"from-stdin","id":9007199254740993})");
  ASSERT_EQ(file.exit_code, 0) << file.err;
  EXPECT_EQ(last().body, R"({"name":"from-stdin","id":9007199254740993})");
}

TEST_F(Operations, DryRunPrintsTheMaskedRequestAndSendsNothing) {
  auto r = run({"channels", "create-channel", "--set", "name=x", "--set", "password=hunter2", "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_EQ(r.out, "{\n  \"method\": \"POST\",\n  \"url\": \"" + host_ +
                       "/api/v1/channels\",\n  \"headers\": {\n    \"Accept\": \"application/json\",\n"
                       "    \"Authorization\": \"***\",\n    \"Content-Type\": \"application/json\",\n"
                       "    \"User-Agent\": \"telvio\"\n  },\n  \"body\": {\n    \"name\": \"x\",\n"
                       "    \"password\": \"***\"\n  },\n  \"auth\": {\n    \"required\": true,\n"
                       "    \"public\": false,\n    \"scopes\": [\n      \"ADMIN\"\n    ]\n  },\n"
                       "  \"output\": {}\n}\n");
}

TEST_F(Operations, HttpErrorsExitThreeInBothForms) {
  auto plain = run({"channels", "get-channel-by-id", "--id", "404"});
  EXPECT_EQ(plain.exit_code, 3);
  EXPECT_EQ(plain.err, "Error: GET " + host_ + "/api/v1/channels/404: HTTP 404: {\"error\":\"<boom> & bust\"}\n");
  auto json = run({"channels", "get-channel-by-id", "--id", "404", "-o", "json"});
  EXPECT_EQ(json.exit_code, 3);
  EXPECT_NE(json.err.find("\"code\": \"api_error\""), std::string::npos);
  EXPECT_NE(json.err.find("\\u003cboom\\u003e \\u0026 bust"), std::string::npos) << json.err;
}

TEST_F(Operations, AllPagesAreMergedKeepingDigits) {
  auto r = run({"gateway", "get-ingestion-keys", "--per_page", "2", "--all", "-o", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[\n  {\n    \"id\": 1\n  },\n  {\n    \"id\": 2\n  },\n  {\n    \"id\": 9007199254740993\n  }\n]\n");
  EXPECT_EQ(r.err, "");  // no progress line when standard error is not a terminal
  std::vector<std::string> targets;
  for (const auto& req : server_.Requests()) targets.push_back(req.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/api/v2/gateway/ingestion_keys?per_page=2",
                                               "/api/v2/gateway/ingestion_keys?page=2&per_page=2",
                                               "/api/v2/gateway/ingestion_keys?page=3&per_page=2"}));
}

TEST_F(Operations, WaitPollsTheLocationUntilDone) {
  auto r = run({"dashboard", "clone-dashboard-v2", "--id", "5", "--wait", "-o", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"data\": {\n    \"id\": 901\n  },\n  \"status\": \"success\"\n}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(server_.RequestCount(), 3u);
  auto dry = run({"dashboard", "clone-dashboard-v2", "--id", "5", "--wait", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0);
  EXPECT_EQ(server_.RequestCount(), 3u);  // a dry run sends nothing, --wait or not
}

// Every operation of the table names a default host, so a missing login there is the
// host-specific (general) error rather than the not-authenticated one.
TEST_F(Operations, NotLoggedInToTheDefaultHost) {
  std::vector<std::string> args = {TelvioBinary(), "alerts", "get-alerts"};
  TempDir empty;
  auto r = RunProcess(args, "", {"TELVIO_CONFIG_DIR=" + empty.Path(), "TELVIO_HOST="});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: not authenticated to localhost:8080 (run: telvio auth login --hostname localhost:8080)\n");
}

}  // namespace
}  // namespace quarn::testing
