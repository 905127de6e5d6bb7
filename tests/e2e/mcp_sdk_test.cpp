// Interoperability: the protocol's reference client (the official TypeScript SDK, from the npm
// registry) drives `telvio mcp serve` over stdio against a local stand-in of the platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/json.h"
#include "base/text.h"
#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

class McpSdk : public LoggedInPlatform {
 protected:
  void SetUp() override {
    server_.Routes().Get(R"(/api/v1/channels/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      Json(res, 200, R"({"data":{"id":)" + std::string(req.matches[1]) + "}}");
    });
    StartLoggedIn();
  }
};

TEST_F(McpSdk, TheReferenceClientListsToolsAndCallsOne) {
  const std::string sdk_dir = TELVIO_MCP_SDK_DIR;
  const ProcessResult setup = RunProcess({"sh", sdk_dir + "/setup.sh"});
  if (setup.exit_code == 77) GTEST_SKIP() << "the protocol SDK could not be installed: " << setup.err;
  ASSERT_EQ(setup.exit_code, 0) << setup.err;

  for (const bool operations : {false, true}) {
    std::vector<std::string> argv = {"node", sdk_dir + "/client.cjs", std::string(base::TrimSpace(setup.out))};
    if (operations) {
      argv.insert(argv.end(), {"channels_get-channel-by-id", R"({"id":"7"})", TelvioBinary(), "mcp", "serve", "--tools",
                               "operations"});
    } else {
      argv.insert(argv.end(), {"call", R"({"path":"channels get-channel-by-id","args":{"id":"7"}})", TelvioBinary(),
                               "mcp", "serve"});
    }
    const ProcessResult r = RunProcess(argv, "", {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto seen = base::ParseJson(r.out);
    ASSERT_TRUE(seen) << r.out;
    EXPECT_EQ((*seen)["server"]["name"], "telvio");
    const auto& tools = (*seen)["tools"];
    if (operations) {
      EXPECT_GT(tools.size(), 50u);
      EXPECT_NE(std::find(tools.begin(), tools.end(), "channels_get-channel-by-id"), tools.end());
    } else {
      EXPECT_EQ(tools, (nlohmann::json{"search", "show", "call"}));
    }
    EXPECT_FALSE((*seen)["result"].value("isError", false)) << (*seen)["result"];
    EXPECT_EQ((*seen)["result"]["content"][0]["text"], R"({"data":{"id":7}})");
  }
  ASSERT_EQ(server_.RequestCount(), 2u);
  EXPECT_EQ(server_.Requests()[1].target, "/api/v1/channels/7");
  EXPECT_EQ(server_.Requests()[1].Header("Authorization"), std::string("Bearer ") + kPlatformToken);
}

}  // namespace
}  // namespace quarn::testing
