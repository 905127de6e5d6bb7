#include "catalog/schema_text.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::runtime {
namespace {

operation::SchemaSpec sample() {
  operation::SchemaSpec s;
  s.type = "object";
  s.required = {"b", "a"};
  s.properties["a"].type = "string";
  auto items = std::make_shared<operation::SchemaSpec>();
  items->type = "integer";
  s.properties["b"].type = "array";
  s.properties["b"].items = items;
  s.properties["c"].ref = "Other";
  s.properties["d"];  // a node without any type
  return s;
}

TEST(SchemaCodecTest, WritesCompactMembersAndLeavesEmptyOnesOut) {
  EXPECT_EQ(catalog::EncodeSchema(sample()),
            R"({"type":"object","properties":{"a":{"type":"string"},"b":{"type":"array","items":{"type":"integer"}},)"
            R"("c":{"ref":"Other"},"d":{}},"required":["b","a"]})");
  EXPECT_EQ(catalog::EncodeSchema(operation::SchemaSpec{}), "{}");
}

TEST(SchemaCodecTest, ReadsBackWhatItWrote) {
  auto decoded = catalog::DecodeSchema(catalog::EncodeSchema(sample()));
  ASSERT_OK(decoded);
  EXPECT_EQ(catalog::EncodeSchema(*decoded), catalog::EncodeSchema(sample()));
  EXPECT_EQ(decoded->required, (std::vector<std::string>{"b", "a"}));
  ASSERT_TRUE(decoded->properties.at("b").items);
  EXPECT_EQ(decoded->properties.at("b").items->type, "integer");
  EXPECT_EQ(decoded->properties.at("c").ref, "Other");
}

TEST(SchemaCodecTest, IgnoresUnknownMembers) {
  auto decoded = catalog::DecodeSchema(R"({"type":"string","x":[1,2]})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->type, "string");
}

TEST(SchemaCodecTest, RejectsMalformedTexts) {
  const char* cases[] = {"",
                         "{\"type\":",
                         "[]",
                         R"({"type":1})",
                         R"({"properties":[]})",
                         R"({"properties":{"a":3}})",
                         R"({"required":"a"})",
                         R"({"required":[1]})",
                         R"({"items":"x"})",
                         R"({"type":"a"} x)"};
  for (const char* text : cases) {
    auto r = catalog::DecodeSchema(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().Message(), "decode schema: invalid schema text") << text;
  }
}

constexpr char kGood[] = R"({"type":"object","properties":{"n":{"type":"number"}}})";
constexpr char kBad[] = "{";

TEST(LazySchemaTest, DecodesOnceAndKeepsTheResult) {
  const operation::SchemaSpec* first = catalog::LazySchema<kGood>();
  EXPECT_EQ(first, catalog::LazySchema<kGood>());
  EXPECT_EQ(first->properties.at("n").type, "number");
}

TEST(LazySchemaTest, BrokenTextGivesAnEmptyNode) {
  const operation::SchemaSpec* s = catalog::LazySchema<kBad>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->type.empty() && s->properties.empty());
}

}  // namespace
}  // namespace quarn::runtime
