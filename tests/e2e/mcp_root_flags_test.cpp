// The root's global flags under `telvio mcp serve`, as a process against a local HTTPS
// stand-in of the platform with a self-signed certificate: each is applied to every call or
// refused before serving, never ignored.
#include <gtest/gtest.h>

#include <optional>

#include "base/json.h"
#include "mcp_client.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/tls_cert.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

constexpr const char* kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})"
    "\n";

class McpRootFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/api/v1/channels/7", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"data":{"id":7}})", "application/json");
    });
    server_.Start();
    WriteFile(dir_.Join("hosts.yml"), server_.Host() + ":\n  oauth_token: tls-token\n");
  }

  ProcessResult run(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + server_.Host()});
  }

  // One call of the operation in a session started with `flags`.
  json callWith(std::vector<std::string> flags) {
    std::vector<std::string> argv = {TelvioBinary(), "mcp", "serve", "--hostname", server_.Host()};
    argv.insert(argv.end(), flags.begin(), flags.end());
    McpClient client(argv);
    client.Initialize();
    json result = client.Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "7"}}}});
    const ProcessResult r = client.Finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return result;
  }

  TempDir dir_;
  ScopedEnv config_{"TELVIO_CONFIG_DIR", dir_.Path()};
  SelfSignedCert cert_;
  TestServer server_{cert_};
};

TEST_F(McpRootFlags, OutputShapingFlagsAreRefusedBeforeServing) {
  const std::string jq = "mcp serve: --jq has no meaning for the server; tool results are whole JSON responses";
  const std::string output = "mcp serve: -o has no meaning for the server; tool results are always JSON";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--jq", ".data", "mcp", "serve"}, "Error: " + jq + "\n"},
      {{"mcp", "serve", "-o", "yaml"}, "Error: " + output + "\n"},
      {{"mcp", "serve", "--output=table"}, "Error: " + output + "\n"},
      {{"-o", "json", "mcp", "serve"},
       "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"" + output + "\"\n  }\n}\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(c.args, kInitialize);
    EXPECT_EQ(r.exit_code, 1) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(McpRootFlags, InsecureSkipsCertificateVerificationInEveryCall) {
  const json checked = callWith({});
  EXPECT_EQ(checked["isError"], true) << checked;
  EXPECT_NE(checked["content"][0]["text"].get<std::string>().find("tls: "), std::string::npos) << checked;
  EXPECT_EQ(server_.RequestCount(), 0u);

  const json unchecked = callWith({"--insecure"});
  EXPECT_FALSE(unchecked.contains("isError")) << unchecked;
  EXPECT_EQ(unchecked["content"][0]["text"], R"({"data":{"id":7}})");
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].Header("Authorization"), "Bearer tls-token");
}

TEST_F(McpRootFlags, HelpSaysWhichGlobalFlagsApply) {
  const ProcessResult r = run({"mcp", "serve", "--help"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Of the global flags, --hostname pins the host for the whole session (a call that the server\n"
                       "redirects to another host fails), --insecure skips TLS certificate verification in every call, "
                       "and\n--debug traces every call's exchanges on standard error. -o and --jq are refused: tool "
                       "results are\nalways whole JSON responses.\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace quarn::testing
