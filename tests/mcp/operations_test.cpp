#include "mcp/operations.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::mcp {
namespace {

TEST(ReadOperations, TakesTheOperationsOfACatalog) {
  auto ops = ReadOperations(R"({"catalog_schema_version":11,"cli":{"name":"t"},"commands":[
    {"kind":"operation","path":["alerts","get-alerts"],"summary":"Get alerts",
     "http":{"method":"GET","path_template":"/api/v1/alerts"},
     "flags":[{"name":"q","flag":"q","location":"query","type":"[]string","required":false,"enum":["a"],
               "default":"x","format":"f","deprecated":true,"help":"h"},{"name":"noflag"}],
     "output":{"pagination":{"strategy":"page"}},"deprecated":true},
    {"kind":"operation","path":["channels","create-channel"],"http":{"method":"POST","path_template":"/c"},
     "body":{"required":true,"schema":{"type":"object"}},"flags":[],"output":{}},
    {"kind":"workflow","path":["a","b"],"http":{"method":"GET"}},
    {"kind":"operation","path":["no","method"],"http":{}}]})");
  ASSERT_OK(ops);
  ASSERT_EQ(ops->size(), 2u);
  const Operation& get = (*ops)[0];
  EXPECT_EQ(get.CommandPath(), "alerts get-alerts");
  EXPECT_EQ(get.summary, "Get alerts");
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.path_template, "/api/v1/alerts");
  EXPECT_TRUE(get.paged);
  EXPECT_TRUE(get.deprecated);
  EXPECT_TRUE(get.ReadOnly());
  EXPECT_FALSE(get.CanWait());
  EXPECT_FALSE(get.body.has_value());
  ASSERT_EQ(get.flags.size(), 1u);
  const OperationFlag& q = get.flags[0];
  EXPECT_EQ(q.flag, "q");
  EXPECT_EQ(q.location, "query");
  EXPECT_EQ(q.type, "[]string");
  EXPECT_EQ(q.enum_, std::vector<std::string>{"a"});
  EXPECT_EQ(q.default_, "x");
  EXPECT_EQ(q.format, "f");
  EXPECT_TRUE(q.deprecated);
  EXPECT_EQ(q.help, "h");

  const Operation& post = (*ops)[1];
  EXPECT_FALSE(post.ReadOnly());
  EXPECT_TRUE(post.CanWait());
  EXPECT_FALSE(post.paged);
  ASSERT_TRUE(post.body.has_value());
  EXPECT_TRUE(post.body->required);
  EXPECT_EQ(post.body->schema["type"], "object");
}

TEST(ReadOperations, RefusesWhatIsNoCatalog) {
  EXPECT_EQ(ReadOperations("[]").error().Message(), "read the command catalog: no \"commands\" list");
  EXPECT_TRUE(ReadOperations("{").error().Message().starts_with("read the command catalog: parse error"));
}

TEST(FlagRequired, PathFlagsAndFlagsABodyCannotCarry) {
  Operation op;
  const OperationFlag path{.flag = "id", .location = "path"};
  const OperationFlag path_default{.flag = "id", .location = "path", .default_ = "me"};
  const OperationFlag query{.flag = "q", .location = "query", .required = true};
  const OperationFlag variable{.flag = "v", .location = "variable", .required = true};
  EXPECT_TRUE(op.FlagRequired(path));
  EXPECT_FALSE(op.FlagRequired(path_default));
  EXPECT_TRUE(op.FlagRequired(query));
  EXPECT_TRUE(op.FlagRequired(variable));
  op.body = OperationBody{};
  EXPECT_FALSE(op.FlagRequired(variable));
}

}  // namespace
}  // namespace quarn::mcp
