#include "mcp/input_schema.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "operation_fixture.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

TEST(FlagSchema, TypesEnumsDefaultsAndHelp) {
  struct Case {
    OperationFlag flag;
    const char* schema;
  };
  const std::vector<Case> cases = {
      {{.flag = "a", .type = "string", .help = "an a"}, R"({"description":"an a","type":"string"})"},
      {{.flag = "b", .type = "bool", .default_ = "true"}, R"({"default":true,"type":"boolean"})"},
      {{.flag = "c", .type = "int64", .default_ = "20"}, R"({"default":20,"type":"integer"})"},
      {{.flag = "d", .type = "float64", .default_ = "0.5"}, R"({"default":0.5,"type":"number"})"},
      {{.flag = "e", .type = "int64", .default_ = "lots"}, R"({"type":"integer"})"},
      {{.flag = "f", .type = "[]string", .enum_ = {"x", "y"}},
       R"({"items":{"enum":["x","y"],"type":"string"},"type":"array"})"},
      {{.flag = "g", .type = "string", .format = "date-time", .deprecated = true},
       R"({"deprecated":true,"format":"date-time","type":"string"})"},
      {{.flag = "h", .type = "string", .default_ = "7"}, R"({"default":"7","type":"string"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::WriteJsonCompact(FlagSchema(c.flag)), c.schema) << c.flag.flag;
}

TEST(BodySchema, FollowsThePublishedShape) {
  const json shape =
      *base::ParseJson(R"({"ref":"#/components/schemas/Rule","type":"object","properties":{"when":{"ref":"#/x/Cond"},)"
                       R"("ids":{"type":"array","items":{"type":"integer"}}},"required":["when"]})");
  EXPECT_EQ(base::WriteJsonCompact(BodySchema(shape)),
            R"({"properties":{"ids":{"items":{"type":"integer"},"type":"array"},"when":{"title":"Cond"}},)"
            R"("required":["when"],"title":"Rule","type":"object"})");
  EXPECT_EQ(BodySchema(nullptr), json::object());
}

TEST(OperationInputSchema, FlagsBodyAndSteering) {
  const json schema = OperationInputSchema(testing::ThingOperation());
  EXPECT_EQ(schema["type"], "object");
  EXPECT_EQ(schema["additionalProperties"], false);
  // Required: the path flag and the body; "note" can travel in the body, "limit" has a default.
  EXPECT_EQ(schema["required"], (json{"id", "body"}));
  const json& p = schema["properties"];
  std::vector<std::string> names;
  for (const auto& [name, value] : p.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"all", "body", "dry", "dry_run", "id", "limit", "note", "order", "ratio",
                                             "sizes", "tags", "wait"}));
  EXPECT_EQ(p["body"]["required"], json{"name"});
  EXPECT_EQ(p["body"]["description"], "JSON request body");
  EXPECT_EQ(p["sizes"]["items"]["type"], "integer");
}

TEST(OperationInputSchema, OnlyTheSteeringAnOperationTakes) {
  Operation create;
  create.path = {"things", "create-thing"};
  create.method = "POST";
  create.flags = {{.flag = "wait", .type = "int64"}};
  const json schema = OperationInputSchema(create);
  EXPECT_FALSE(schema.contains("required"));
  EXPECT_FALSE(schema["properties"].contains("body"));
  EXPECT_FALSE(schema["properties"].contains("all"));
  EXPECT_EQ(schema["properties"]["wait"]["type"], "integer") << "the flag, not the steering argument";
  EXPECT_EQ(schema["properties"]["dry_run"]["type"], "boolean");
}

}  // namespace
}  // namespace quarn::mcp
