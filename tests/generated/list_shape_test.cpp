// Where the generator finds an answer's list of items in a response schema.
#include "tools/gen/list_shape.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "tools/gen/schema_reduce.h"
#include "support/result_assert.h"

namespace telvio::gen {
namespace {

quarn::operation::SchemaSpec schema(const char* yaml) {
  const YAML::Node root = YAML::Load(yaml);
  auto reduced = RefResolver(root).Reduce(root);
  EXPECT_OK(reduced);
  return reduced.value_or(quarn::operation::SchemaSpec{});
}

constexpr const char* kItem = "{type: object, properties: {id: {type: string}}}";

std::string envelope(const std::string& data) {
  return "{type: object, properties: {status: {type: string}, data: " + data + "}}";
}

TEST(FindList, ReadsThePlatformsEnvelope) {
  const std::string item = kItem;
  struct Case {
    const char* name;
    std::string response;
    const char* list_path;
    const char* next_token;
  };
  const Case cases[] = {
      {"data is the list", envelope("{type: array, items: " + item + "}"), "data", ""},
      {"one list beside paging facts",
       envelope("{type: object, properties: {dashboards: {type: array, items: " + item + "}, total: {type: integer}}}"),
       "data.dashboards", ""},
      {"a cursor beside the list",
       envelope("{type: object, properties: {items: {type: array, items: " + item +
                "}, nextCursor: {type: string}}}"),
       "data.items", "data.nextCursor"},
      {"a cursor that is no string",
       envelope("{type: object, properties: {items: {type: array, items: " + item +
                "}, next_cursor: {type: integer}}}"),
       "data.items", ""},
      {"a snake-case cursor",
       envelope("{type: object, properties: {items: {type: array, items: " + item +
                "}, next_cursor: {type: string}}}"),
       "data.items", "data.next_cursor"},
      {"one record with a sub-list",
       envelope("{type: object, properties: {id: {type: string}, roles: {type: array, items: " + item + "}}}"), "", ""},
      {"two lists", envelope("{type: object, properties: {a: {type: array, items: " + item + "}, b: {type: array, items: " +
                             item + "}}}"),
       "", ""},
      {"a list of strings", envelope("{type: object, properties: {names: {type: array, items: {type: string}}}}"), "",
       ""},
      {"a map of values", envelope("{type: object, properties: {keys: {type: object}, complete: {type: boolean}}}"), "",
       ""},
      {"a list deeper down",
       envelope("{type: object, properties: {spec: {type: object, properties: {panels: {type: array, items: " + item +
                "}}}}}"),
       "", ""},
      {"no envelope", "{type: array, items: " + item + "}", "", ""},
  };
  for (const Case& c : cases) {
    const auto s = schema(c.response.c_str());
    const ListShape got = FindList(s);
    EXPECT_EQ(got.list_path, c.list_path) << c.name;
    EXPECT_EQ(got.item != nullptr, *c.list_path != '\0') << c.name;
    EXPECT_EQ(got.next_token, c.next_token) << c.name;
  }
}

TEST(ListAt, FollowsAnExplicitPath) {
  const auto s = schema(
      "{type: object, properties: {data: {type: object, properties: {id: {type: string}, roles: {type: array, items: "
      "{type: object, properties: {name: {type: string}}}}, nextCursor: {type: string}, tags: {type: array, items: "
      "{type: string}}}}}}");
  auto roles = ListAt(s, "data.roles");
  ASSERT_OK(roles);
  EXPECT_EQ(roles->list_path, "data.roles");
  ASSERT_NE(roles->item, nullptr);
  EXPECT_TRUE(roles->item->properties.contains("name"));
  EXPECT_EQ(roles->next_token, "data.nextCursor");

  auto none = ListAt(s, "");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->item, nullptr);

  for (const char* wrong : {"data.tags", "data.missing", "data", "nothing.roles", "data.roles.name"}) {
    auto r = ListAt(s, wrong);
    ASSERT_FALSE(r) << wrong;
    EXPECT_EQ(r.error().Message(), std::string(wrong) + " is not an array of objects in the response");
  }
}

}  // namespace
}  // namespace telvio::gen
