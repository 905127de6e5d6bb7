#include "mcp/jsonrpc.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

struct Refused {
  const char* text;
  ErrorCode code;
  const char* id;  // the answer's id, as compact JSON
};

TEST(ReadMessage, RefusesWhatIsNoRequest) {
  const std::vector<Refused> cases = {
      {R"(7)", ErrorCode::kInvalidRequest, "null"},
      {R"({"id":1,"method":"ping"})", ErrorCode::kInvalidRequest, "1"},
      {R"({"jsonrpc":"1.0","id":"a","method":"ping"})", ErrorCode::kInvalidRequest, R"("a")"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", ErrorCode::kInvalidRequest, "null"},
      {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", ErrorCode::kInvalidRequest, "null"},
      {R"({"jsonrpc":"2.0","id":2,"method":5})", ErrorCode::kInvalidRequest, "2"},
      {R"({"jsonrpc":"2.0","id":3})", ErrorCode::kInvalidRequest, "3"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/list","params":[1]})", ErrorCode::kInvalidParams, "4"},
  };
  for (const Refused& c : cases) {
    auto message = ReadMessage(*base::ParseJson(c.text));
    ASSERT_FALSE(message) << c.text;
    EXPECT_EQ(message.error().error.code, c.code) << c.text;
    EXPECT_EQ(base::WriteJsonCompact(message.error().id), c.id) << c.text;
    EXPECT_FALSE(message.error().error.message.empty()) << c.text;
  }
}

TEST(ReadMessage, TellsRequestsNotificationsAndResponsesApart) {
  auto request = ReadMessage(*base::ParseJson(R"({"jsonrpc":"2.0","id":123456789012345678901234,"method":"ping"})"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->kind, MessageKind::kRequest);
  EXPECT_EQ(request->method, "ping");
  EXPECT_EQ(base::WriteJsonCompact(request->id), "123456789012345678901234");
  EXPECT_EQ(request->params, json::object());

  auto notification = ReadMessage(*base::ParseJson(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
  ASSERT_TRUE(notification);
  EXPECT_EQ(notification->kind, MessageKind::kNotification);

  auto response = ReadMessage(*base::ParseJson(R"({"jsonrpc":"2.0","id":"s1","result":{}})"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->kind, MessageKind::kResponse);

  auto with_params = ReadMessage(*base::ParseJson(R"({"jsonrpc":"2.0","id":"x","method":"m","params":{"a":1}})"));
  ASSERT_TRUE(with_params);
  EXPECT_EQ(with_params->params, (json{{"a", 1}}));
}

TEST(Responses, CarryTheIdAndTheVersion) {
  EXPECT_EQ(base::WriteJsonCompact(ResultResponse("q", json::object())), R"({"id":"q","jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(base::WriteJsonCompact(ErrorResponse(nullptr, {ErrorCode::kParseError, "bad"})),
            R"({"error":{"code":-32700,"message":"bad"},"id":null,"jsonrpc":"2.0"})");
}

}  // namespace
}  // namespace quarn::mcp
