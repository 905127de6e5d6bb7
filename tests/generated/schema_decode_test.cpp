#include "runtime/schema_decode.h"

#include <gtest/gtest.h>

namespace quarn::runtime {
namespace {

SchemaSpec sample() {
  SchemaSpec s;
  s.type = "object";
  s.required = {"b", "a"};
  s.properties["a"].type = "string";
  auto items = std::make_shared<SchemaSpec>();
  items->type = "integer";
  s.properties["b"].type = "array";
  s.properties["b"].items = items;
  s.properties["c"].ref = "Other";
  s.properties["d"];  // a node without any type
  return s;
}

TEST(SchemaCodecTest, WritesCompactMembersAndLeavesEmptyOnesOut) {
  EXPECT_EQ(EncodeSchema(sample()),
            R"({"p":{"a":{"t":"string"},"b":{"i":{"t":"integer"},"t":"array"},"c":{"$":"Other"},"d":{}},)"
            R"("r":["b","a"],"t":"object"})");
  EXPECT_EQ(EncodeSchema(SchemaSpec{}), "{}");
}

TEST(SchemaCodecTest, ReadsBackWhatItWrote) {
  auto decoded = DecodeSchema(EncodeSchema(sample()));
  ASSERT_TRUE(decoded) << decoded.error().Message();
  EXPECT_EQ(EncodeSchema(*decoded), EncodeSchema(sample()));
  EXPECT_EQ(decoded->required, (std::vector<std::string>{"b", "a"}));
  ASSERT_TRUE(decoded->properties.at("b").items);
  EXPECT_EQ(decoded->properties.at("b").items->type, "integer");
  EXPECT_EQ(decoded->properties.at("c").ref, "Other");
}

TEST(SchemaCodecTest, IgnoresUnknownMembers) {
  auto decoded = DecodeSchema(R"({"t":"string","x":[1,2]})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->type, "string");
}

TEST(SchemaCodecTest, RejectsMalformedTexts) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"", "decode schema: invalid JSON"},
      {"{\"t\":", "decode schema: invalid JSON"},
      {"[]", "decode schema: schema node is not an object"},
      {R"({"t":1})", "decode schema: member \"t\" is not a string"},
      {R"({"p":[]})", "decode schema: member \"p\" is not an object"},
      {R"({"p":{"a":3}})", "decode schema: schema node is not an object"},
      {R"({"r":"a"})", "decode schema: member \"r\" is not an array"},
      {R"({"r":[1]})", "decode schema: member \"r\" holds a non-string"},
      {R"({"i":"x"})", "decode schema: schema node is not an object"},
  };
  for (const auto& c : cases) {
    auto r = DecodeSchema(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().Message(), c.want) << c.text;
  }
}

constexpr char kGood[] = R"({"t":"object","p":{"n":{"t":"number"}}})";
constexpr char kBad[] = "{";

TEST(LazySchemaTest, DecodesOnceAndKeepsTheResult) {
  const SchemaSpec* first = LazySchema<kGood>();
  EXPECT_EQ(first, LazySchema<kGood>());
  EXPECT_EQ(first->properties.at("n").type, "number");
}

TEST(LazySchemaTest, BrokenTextGivesAnEmptyNode) {
  const SchemaSpec* s = LazySchema<kBad>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->type.empty() && s->properties.empty());
}

}  // namespace
}  // namespace quarn::runtime
