#include "base/json_text.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/value_path.h"

namespace quarn::base {
namespace {

TEST(JsonArrayElementsTest, ElementTexts) {
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"[]", {}},
      {"[ ]", {}},
      {R"([1, "a,]", [2, [3]], {"b": [4]}, null, 123456789012345678901234567890])",
       {"1", "\"a,]\"", "[2, [3]]", "{\"b\": [4]}", "null", "123456789012345678901234567890"}},
      {"\t[\n true ,false\n]\n", {"true", "false"}},
  };
  for (const auto& [text, want] : cases) {
    const auto got = JsonArrayElements(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, want) << text;
  }
  for (const std::string_view other : {"{}", "1", "\"[]\"", ""}) EXPECT_FALSE(JsonArrayElements(other)) << other;
}

TEST(JsonArrayElementsTest, EachElementParsesAsTheParserReadsIt) {
  const std::string doc = R"([{"b": 2, "a": "\ud83d"}, [1.50, 18446744073709551616], "x\u0041"])";
  ASSERT_TRUE(IsJsonDocument(doc));
  const auto whole = ParseJson(doc);
  const auto elements = JsonArrayElements(doc);
  ASSERT_TRUE(elements.has_value());
  ASSERT_EQ(elements->size(), whole->size());
  for (std::size_t i = 0; i < elements->size(); ++i) {
    EXPECT_EQ(WriteJsonCompact(*ParseJson((*elements)[i])), WriteJsonCompact((*whole)[i])) << i;
  }
}

TEST(JsonTextAtTest, FindsWhatGetNestedPathFinds) {
  const std::string doc =
      R"({"a": {"b": [10, {"c": "x"}], "d": null}, "dup": 1, "dup": {"e": [true]}, "list": [1, 2], "s": "t"})";
  const auto whole = ParseJson(doc);
  ASSERT_TRUE(whole.has_value());
  for (const std::string_view path : {"a", "a.b", "a.b[1].c", "a.b[0]", "a.b[2]", "a.d", "dup.e[0]", "dup", "list[1]",
                                      "list[-1]", "s.x", "missing", "a.b.c", "list[1].x", ""}) {
    const auto segments = ParsePath(path);
    const nlohmann::json* want = GetNestedPath(*whole, segments);
    const auto got = JsonTextAt(doc, segments);
    ASSERT_EQ(got.has_value(), want != nullptr) << path;
    if (got) {
      EXPECT_EQ(WriteJsonCompact(*ParseJson(*got)), WriteJsonCompact(*want)) << path;
    }
  }
}

}  // namespace
}  // namespace quarn::base
