// Generated commands run as a process against a local server: requests, outputs, exit codes.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

// Large pages: a million items of about 15 bytes each.
constexpr int kLargePages = 8;
constexpr int kLargePageItems = 1000000;
// Address space for the program. One operation takes about 50 MB; paging through the large
// pages (120 MB of items) fits in about 320 MB, where parsed items took more than 1.5 GB. An
// endless body file must fail within the smaller bound. One large page (15 MB of a million
// small objects) takes about 170 MB in every format; yaml and table, which built the value
// tree of the whole response, took 290 and 265 MB.
constexpr std::size_t kPagesLimitMB = 640;
constexpr std::size_t kBodyLimitMB = 160;
constexpr std::size_t kFormatLimitMB = 220;

std::string largePage(int page) {
  std::string body = "[";
  for (int i = 0; i < kLargePageItems; ++i) {
    if (i > 0) body += ',';
    body += R"({"id":)" + std::to_string(page * kLargePageItems + i) + "}";
  }
  return body + "]";
}

// A platform stand-in with the routes these tests need, and a config dir logged in to it.
class Operations : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    auto& r = server_.Routes();
    r.Get("/api/v1/alerts", [json](const httplib::Request&, httplib::Response& res) {
      json(
          res, 200,
          R"({"status":"success","data":[{"fingerprint":"f1","startsAt":"2026-01-01","endsAt":"","generatorURL":"u1",)"
          R"("labels":{"alertname":"Ünïcode"}},{"fingerprint":"f22","startsAt":"2026-01-02","endsAt":"x","generatorURL":"u2"}]})");
    });
    // The domain id picks what a server may send.
    r.Get(R"(/api/v1/domains/(.*))", [json](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      if (id == "wide") {
        return json(res, 200, R"([{"id":123456789012345678901234567890,"total":-18446744073709551616}])");
      }
      if (id == "cut") return json(res, 200, R"([{"name":"cut \ud83d"}])");
      if (id == "deep") return json(res, 200, std::string(20000, '[') + std::string(20000, ']'));
      if (id == "large") return json(res, 200, largePage(1));  // about 15 MB
      json(res, 200, R"({"id":12345678901234567890,"n":1000000,"b":"yes","s":"007","t":"a: b"})");
    });
    r.Post("/api/v1/export_raw_data",
           [](const httplib::Request&, httplib::Response& res) { res.set_content("a,b\n1,2\n", "text/csv"); });
    r.Post("/api/v1/channels",
           [json](const httplib::Request& req, httplib::Response& res) { json(res, 201, req.body); });
    r.Get("/api/v1/channels/404",
          [json](const httplib::Request&, httplib::Response& res) { json(res, 404, R"({"error":"<boom> & bust"})"); });
    // Pages numbered from 1 (absent means the first), two keys a page, in the platform's
    // envelope; the page size picks what else a server may send.
    r.Get("/api/v2/gateway/ingestion_keys", [json](const httplib::Request& req, httplib::Response& res) {
      const int page = req.has_param("page") ? std::stoi(req.get_param_value("page")) : 1;
      const std::string size = req.get_param_value("per_page");
      std::string keys = "[]";
      if (size == "1") {  // a string cut inside an emoji
        if (page <= 2) keys = page == 1 ? R"([{"name":"cut \ud83d"}])" : R"([{"name":"b"}])";
      } else if (size == std::to_string(kLargePageItems)) {  // pages of about 15 MB
        if (page <= kLargePages) keys = largePage(page);
      } else if (page <= 2) {
        keys = page == 1 ? R"([{"id":1},{"id":2}])" : R"([{"id":9007199254740993},{"id":123456789012345678901234567890}])";
      }
      json(res, 200, R"({"status":"success","data":{"keys":)" + keys + "}}");
    });
    // A long-running clone: 202 with a Location, then 202 once more, then the result.
    r.Post("/api/v2/dashboards/5/clone", [json](const httplib::Request&, httplib::Response& res) {
      res.set_header("Location", "/api/v2/operations/op-1");
      json(res, 202, R"({"status":"accepted"})");
    });
    r.Get("/api/v2/operations/op-1",
          [json, polls = std::make_shared<int>(0)](const httplib::Request&, httplib::Response& res) {
            if (++*polls < 2) return json(res, 202, R"({"status":"running"})");
            json(res, 200, R"({"status":"success","data":{"id":901}})");
          });
    StartLoggedIn();
  }

  RecordedRequest last() const { return server_.Requests().back(); }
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
  EXPECT_EQ(req.Header("Authorization"), std::string("Bearer ") + kPlatformToken);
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
  auto file =
      run({"channels", "create-channel", "-f", "-", "-o", "raw"}, R"({"name":"from-stdin","id":9007199254740993})");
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
  EXPECT_EQ(r.out,
            "{\n  \"data\": {\n    \"keys\": [\n      {\n        \"id\": 1\n      },\n      {\n        \"id\": 2\n      },\n"
            "      {\n        \"id\": 9007199254740993\n      },\n      {\n        \"id\": 123456789012345678901234567890\n"
            "      }\n    ]\n  }\n}\n");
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

TEST_F(Operations, IntegersPast64BitsKeepTheirDigitsEverywhere) {
  const std::string wide = "123456789012345678901234567890";
  const std::pair<const char*, std::string> formats[] = {
      {"json", "[\n  {\n    \"id\": " + wide + ",\n    \"total\": -18446744073709551616\n  }\n]\n"},
      {"yaml", "- id: " + wide + "\n  total: -18446744073709551616\n"},
      {"table", "ID" + std::string(30, ' ') + "TOTAL\n" + wide + "  -18446744073709551616\n"},
  };
  for (const auto& [format, want] : formats) {
    auto r = run({"authdomains", "get-auth-domain", "--id", "wide", "-o", format});
    ASSERT_EQ(r.exit_code, 0) << format << ": " << r.err;
    EXPECT_EQ(r.out, want) << format;
  }
  auto merged = run({"gateway", "get-ingestion-keys", "--per_page", "2", "--all", "-o", "raw"});
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(merged.out, R"({"data":{"keys":[{"id":1},{"id":2},{"id":9007199254740993},{"id":)" + wide + "}]}}");

  auto set = run({"channels", "create-channel", "--set", "x=9223372036854775808", "--set", "y=-" + wide});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(last().body, R"({"x":9223372036854775808,"y":-)" + wide + "}");
}

// Servers cut strings inside an emoji, leaving half a surrogate pair escaped.
TEST_F(Operations, StringsCutInsideAnEmojiAreShownNotDropped) {
  const std::string cut = "cut \xEF\xBF\xBD";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"authdomains", "get-auth-domain", "--id", "cut", "-o", "json"},
       "[\n  {\n    \"name\": \"" + cut + "\"\n  }\n]\n"},
      {{"authdomains", "get-auth-domain", "--id", "cut"}, "NAME\n" + cut + "\n"},
      {{"gateway", "get-ingestion-keys", "--per_page", "1", "--all", "-o", "json"},
       "{\n  \"data\": {\n    \"keys\": [\n      {\n        \"name\": \"" + cut +
           "\"\n      },\n      {\n        \"name\": \"b\"\n      }\n    ]\n  }\n}\n"},
  };
  for (const auto& [args, want] : cases) {
    auto r = run(args);
    ASSERT_EQ(r.exit_code, 0) << args.back() << ": " << r.err;
    EXPECT_EQ(r.out, want) << args.back();
  }
}

TEST_F(Operations, ResponsesNestedTooDeepToFormatFail) {
  const auto message = [](const std::string& format) {
    return "cannot format the response as " + format + ": it nests deeper than 10000 levels (use -o raw)";
  };
  const std::pair<const char*, std::string> cases[] = {
      {"yaml", "Error: " + message("yaml") + "\n"},
      {"table", "Error: " + message("table") + "\n"},
      {"json", "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"" + message("json") + "\"\n  }\n}\n"},
  };
  for (const auto& [format, want] : cases) {
    auto r = run({"authdomains", "get-auth-domain", "--id", "deep", "-o", format});
    EXPECT_EQ(r.exit_code, 1) << format;
    EXPECT_EQ(r.out, "") << format;
    EXPECT_EQ(r.err, want);
  }
  auto raw = run({"authdomains", "get-auth-domain", "--id", "deep", "-o", "raw"});
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  EXPECT_EQ(raw.out, std::string(20000, '[') + std::string(20000, ']'));
}

TEST_F(Operations, AssignmentsThatWouldExhaustTheProgramAreRefused) {
  std::string deep = "a";
  for (int i = 1; i < 60000; ++i) deep += ".a";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--set", deep + "=1"}, "invalid --set: the key nests 60000 levels deep (at most 10000)"},
      {{"--set", "a[9223372036854775807]=1"},
       "invalid --set: index 9223372036854775807 of a is more than 10000 past the end of the array"},
      {{"--set-str", "a[10000000]=x"},
       "invalid --set-str: index 10000000 of a is more than 10000 past the end of the array"},
  };
  for (const auto& [flags, message] : cases) {
    std::vector<std::string> args = {"channels", "create-channel"};
    args.insert(args.end(), flags.begin(), flags.end());
    auto r = run(args);
    EXPECT_EQ(r.exit_code, 1) << message;
    EXPECT_EQ(r.err, "Error: " + message + "\n");
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

// Memory is measured, not guessed: the program runs with its address space bounded.
class BoundedMemory : public Operations {
 protected:
  void SetUp() override {
#ifdef TELVIO_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, so no bound "
                    "on the address space leaves the program room to start";
#endif
    Operations::SetUp();
  }
  ProcessResult runWithin(std::size_t megabytes, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"prlimit", "--as=" + std::to_string(megabytes << 20), "--", TelvioBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, "", {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
  }
};

TEST_F(BoundedMemory, AnEndlessBodyFileEndsInAnError) {
  auto r = runWithin(kBodyLimitMB, {"channels", "create-channel", "-f", "/dev/zero"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: read /dev/zero: too large to hold in memory\n");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(BoundedMemory, AllPagesTakeAboutTheSizeOfTheData) {
  std::string want = R"({"data":{"keys":[)";
  for (int page = 1; page <= kLargePages; ++page) {
    const std::string items = largePage(page);
    if (page > 1) want += ',';
    want.append(items, 1, items.size() - 2);
  }
  want += "]}}";
  auto r = runWithin(kPagesLimitMB, {"gateway", "get-ingestion-keys", "--per_page", "1000000", "--all", "-o", "raw"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.size(), want.size());
  EXPECT_TRUE(r.out == want);
  EXPECT_EQ(server_.RequestCount(), static_cast<size_t>(kLargePages) + 1);
}

TEST_F(BoundedMemory, EveryFormatOfALargeResponseFitsTheBound) {
  const std::size_t lines[] = {kLargePageItems + 2 + 2 * static_cast<std::size_t>(kLargePageItems), kLargePageItems,
                               kLargePageItems + 1};
  const char* const formats[] = {"json", "yaml", "table"};
  for (std::size_t i = 0; i < std::size(formats); ++i) {
    auto r = runWithin(kFormatLimitMB, {"authdomains", "get-auth-domain", "--id", "large", "-o", formats[i]});
    ASSERT_EQ(r.exit_code, 0) << formats[i] << ": " << r.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), lines[i]) << formats[i];
  }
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
