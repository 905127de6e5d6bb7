#include "mcp/session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"
#include "in_process_runner.h"
#include "mcp/serve.h"
#include "mcp/tools.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

class SessionTest : public ::testing::Test {
 protected:
  std::string answer(std::string_view line) {
    auto a = session_.HandleLine(line);
    EXPECT_TRUE(a) << line;
    if (!a) return "";
    EXPECT_EQ(a->find('\n'), std::string::npos) << *a;
    return *a;
  }

  void initialize() {
    answer(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
  }

  std::ostringstream log_;
  Tools tools_{quarn::testing::InProcessRunner(), ToolsOptions{.program = "telvio"}, log_};
  Session session_{{"telvio", "1.2.3"}, tools_};
};

TEST(NegotiateVersion, TheClientsWhenSpokenElseTheNewest) {
  for (std::string_view v : kProtocolVersions) EXPECT_EQ(NegotiateVersion(v), v);
  EXPECT_EQ(NegotiateVersion("2099-01-01"), kProtocolVersions.front());
  EXPECT_EQ(NegotiateVersion(""), kProtocolVersions.front());
}

TEST_F(SessionTest, InitializeAnswersTheVersionServerAndCapabilities) {
  const json result = (*base::ParseJson(answer(
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},)"
      R"("clientInfo":{"name":"t","version":"0"}}})")))["result"];
  EXPECT_EQ(result["protocolVersion"], "2025-03-26");
  EXPECT_EQ(result["serverInfo"], (json{{"name", "telvio"}, {"version", "1.2.3"}}));
  EXPECT_EQ(result["capabilities"], (json{{"tools", {{"listChanged", false}}}}));
  EXPECT_EQ(result["instructions"],
            "Use search to find the telvio operation for an intent, show to read its flags and body, and call to run "
            "it. Only operations that read (GET, HEAD) are available.");
}

TEST_F(SessionTest, AnswersEachKindOfLine) {
  initialize();
  struct Case {
    const char* line;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {R"({"jsonrpc":"2.0","id":"p","method":"ping"})", R"({"id":"p","jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"method not found: resources/list"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})",
       R"({"error":{"code":-32602,"message":"initialize needs the client's \"protocolVersion\""},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/list","params":{"cursor":"zz"}})",
       R"({"error":{"code":-32602,"message":"invalid cursor"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"ping")",
       R"({"error":{"code":-32700,"message":"parse error: the line is not one JSON value"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":6,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"\"jsonrpc\" must be \"2.0\""},"id":6,"jsonrpc":"2.0"})"},
      {R"([])", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
      {R"([{"jsonrpc":"2.0","id":7,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"},8])",
       R"([{"id":7,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"a message must be a JSON object"},"id":null,"jsonrpc":"2.0"}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.line), c.answer) << c.line;
}

TEST_F(SessionTest, BeforeInitializeOnlyInitializeAndPingAreAnswered) {
  const std::string refused =
      R"({"error":{"code":-32600,"message":"the server is not initialized: send initialize first"},"id":1,"jsonrpc":"2.0"})";
  for (const char* request :
       {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search","arguments":{"query":"x"}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})"}) {
    EXPECT_EQ(answer(request), refused) << request;
  }
  EXPECT_FALSE(session_.HandleLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"), R"({"id":2,"jsonrpc":"2.0","result":{}})");
  // A refused initialize opens nothing.
  answer(R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{}})");
  EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"), refused);

  initialize();
  const json listed = *base::ParseJson(answer(R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})"));
  EXPECT_EQ(listed["result"]["tools"].size(), 3u) << listed;
}

TEST_F(SessionTest, NotificationsResponsesAndBlankLinesGetNoAnswer) {
  for (const char* line :
       {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})",
        R"({"jsonrpc":"2.0","method":"no/such/notification"})", R"({"jsonrpc":"2.0","id":"s","result":{}})", "", "  \r",
        R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])"}) {
    EXPECT_FALSE(session_.HandleLine(line)) << line;
  }
}

TEST_F(SessionTest, ServeAnswersLineByLineAndSkipsTooLongMessages) {
  std::istringstream in(std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + "\n" + std::string(300, ' ') +
                        "\n\n" + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" +
                        R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
  std::ostringstream out;
  ASSERT_TRUE(Serve(in, out, session_, 200));
  EXPECT_EQ(
      out.str(),
      "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
      "{\"error\":{\"code\":-32600,\"message\":\"message longer than 200 bytes\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n"
      "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

}  // namespace
}  // namespace quarn::mcp
