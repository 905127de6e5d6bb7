// `telvio mcp serve --hostname <host>` as a process: the session stays on the host it pins,
// whatever the host's answers point to.
#include <gtest/gtest.h>

#include <optional>

#include "base/json.h"
#include "mcp_client.h"
#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

class McpPinnedHost : public LoggedInPlatform {
 protected:
  void SetUp() override {
    other_.Routes().Get("/api/v1/channels/7", [](const httplib::Request&, httplib::Response& res) {
      Json(res, 200, R"({"data":{"id":7,"name":"elsewhere"}})");
    });
    other_.Start();
    auto& r = server_.Routes();
    r.Get("/api/v1/channels/7", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", other_.URL() + "/api/v1/channels/7");
    });
    r.Get("/api/v1/channels/8", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/api/v1/channels/9");
    });
    r.Get("/api/v1/channels/9", [](const httplib::Request&, httplib::Response& res) {
      Json(res, 200, R"({"data":{"id":9,"name":"ops"}})");
    });
    StartLoggedIn();
    config_.emplace("TELVIO_CONFIG_DIR", dir_.Path());
  }

  static json channel(McpClient& client, const char* id) {
    return client.Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", id}}}});
  }

  static json content(const json& result) {
    auto value = base::ParseJson(result["content"][0]["text"].get<std::string>());
    EXPECT_TRUE(value) << result;
    return value ? *value : json();
  }

  TestServer other_;
  std::optional<ScopedEnv> config_;
};

TEST_F(McpPinnedHost, ARedirectToAnotherHostFailsTheCallAndOneWithinItIsFollowed) {
  McpClient client({TelvioBinary(), "mcp", "serve", "--hostname", host_});
  client.Initialize();

  const json away = channel(client, "7");
  EXPECT_EQ(away["isError"], true) << away;
  EXPECT_EQ(content(away), json({{"error",
                                  {{"code", "general"},
                                   {"message", "GET " + host_ + "/api/v1/channels/7: the server redirected to " +
                                                   other_.URL() +
                                                   "/api/v1/channels/7, outside the host this session is pinned to"}}}}));
  EXPECT_EQ(other_.RequestCount(), 0u);

  const json within = channel(client, "8");
  EXPECT_FALSE(within.contains("isError")) << within;
  EXPECT_EQ(content(within), json::parse(R"({"data":{"id":9,"name":"ops"}})"));
  ASSERT_EQ(server_.RequestCount(), 3u);
  EXPECT_EQ(server_.Requests()[2].Header("Authorization"), std::string("Bearer ") + kPlatformToken);

  const ProcessResult r = client.Finish();
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace quarn::testing
