// A generated operation run in-process: its output, trace and errors reach the streams the
// caller handed to Run, not the process's own.
#include <gtest/gtest.h>

#include "support/run_app.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {
namespace {

class OperationInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/api/v1/alerts", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"success","data":[{"fingerprint":"f1","token":"t-1"}]})", "application/json");
    });
    server_.Routes().Get("/api/v1/channels/404", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"error":"gone"})", "application/json");
    });
    server_.Start();
    WriteFile(dir_.Join("hosts.yml"), server_.URL() + ":\n  oauth_token: in-process-token\n");
  }

  TempDir dir_;
  ScopedEnv config_{"TELVIO_CONFIG_DIR", dir_.Path()};
  TestServer server_;
};

TEST_F(OperationInProcess, OutputAndTraceGoToTheGivenStreams) {
  AppResult r = RunApp({"alerts", "get-alerts", "--hostname", server_.URL(), "-o", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n  \"data\": [\n    {\n      \"fingerprint\": \"f1\",\n      \"token\": \"t-1\"\n    }\n  ],\n"
            "  \"status\": \"success\"\n}\n");
  EXPECT_TRUE(r.err.starts_with("> GET " + server_.URL() + "/api/v1/alerts\n")) << r.err;
  EXPECT_NE(r.err.find("> Authorization: ***\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(R"("token":"***")"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("in-process-token"), std::string::npos);
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].Header("Authorization"), "Bearer in-process-token");
}

TEST_F(OperationInProcess, AnAPIErrorIsReportedOnTheGivenErrorStream) {
  AppResult r = RunApp({"channels", "get-channel-by-id", "--id", "404", "--hostname", server_.URL()});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: GET " + server_.URL() + "/api/v1/channels/404: HTTP 404: {\"error\":\"gone\"}\n");
}

}  // namespace
}  // namespace quarn::testing
