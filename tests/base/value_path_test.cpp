#include "base/value_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "support/result_assert.h"

namespace quarn::base {
namespace {

using nlohmann::json;

}  // namespace

void PrintTo(const PathSegment& s, std::ostream* os) { *os << '{' << s.key << ", " << s.index << '}'; }

namespace {

json parse(const std::string& text) {
  auto v = base::ParseJson(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json();
}

TEST(ParsePath, Segments) {
  struct Case {
    const char* path;
    std::vector<PathSegment> want;
  };
  const Case cases[] = {
      {"", {{"", -1}}},
      {"spec.replicas", {{"spec", -1}, {"replicas", -1}}},
      {"data.items[0].name", {{"data", -1}, {"items", 0}, {"name", -1}}},
      {"items[2]", {{"items", 2}}},
      {"items[+2]", {{"items", 2}}},
      {"items[007]", {{"items", 7}}},
      {"[0]", {{"", 0}}},
      {"a[x]", {{"a[x]", -1}}},
      {"a[]", {{"a[]", -1}}},
      {"a[+-1]", {{"a[+-1]", -1}}},
      {"a[1][2]", {{"a[1][2]", -1}}},
      {"tags[0][1]", {{"tags[0][1]", -1}}},
      {"a[-1]", {{"a", -1}}},
      {"a[1]x", {{"a[1]x", -1}}},
      {"a[99999999999999999999]", {{"a[99999999999999999999]", -1}}},
      {"a..b", {{"a", -1}, {"", -1}, {"b", -1}}},
      {"a.", {{"a", -1}, {"", -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePath(c.path), c.want) << c.path;
}

TEST(SetNestedPath, Sequences) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<std::pair<const char*, const char*>> writes;  // path, JSON value
    const char* want;                                         // the document, or the error message of the last write
  };
  const Case cases[] = {
      {"nested objects are created", "{}", {{"spec.replicas", "3"}}, R"({"spec":{"replicas":3}})"},
      {"array padded with nulls", "{}", {{"items[2]", R"("x")"}}, R"({"items":[null,null,"x"]})"},
      {"objects inside array elements",
       "{}",
       {{"items[0].name", R"("a")"}, {"items[1].name", R"("b")"}},
       R"({"items":[{"name":"a"},{"name":"b"}]})"},
      {"scalar then nested: conflict", "{}", {{"a", "1"}, {"a.b", "2"}}, "conflicting --set: a is not an object"},
      {"nested then scalar: replaced", "{}", {{"a.b", "2"}, {"a", "1"}}, R"({"a":1})"},
      {"last segment replaces an array", R"({"a":[1,2]})", {{"a", "{}"}}, R"({"a":{}})"},
      {"index into a string", R"({"a":"s"})", {{"a[0]", "1"}}, "conflicting --set: a is not an array"},
      {"index into an object", R"({"a":{}})", {{"a[0].b", "1"}}, "conflicting --set: a is not an array"},
      {"element is not an object", R"({"a":[5]})", {{"a[0].b", "1"}}, "conflicting --set: a[0] is not an object"},
      {"null member becomes an object", R"({"a":null})", {{"a.b", "1"}}, R"({"a":{"b":1}})"},
      {"null member becomes an array", R"({"a":null})", {{"a[1]", "1"}}, R"({"a":[null,1]})"},
      {"null element becomes an object", R"({"a":[null]})", {{"a[0].b", "1"}}, R"({"a":[{"b":1}]})"},
      {"existing element kept", R"({"a":[1,2,3]})", {{"a[1]", "9"}}, R"({"a":[1,9,3]})"},
      {"index on an empty key", "{}", {{"[1]", "true"}}, R"({"":[null,true]})"},
      {"deep conflict names the inner key",
       "{}",
       {{"a.b", "1"}, {"a.b.c", "2"}},
       "conflicting --set: b is not an object"},
      {"null top is an empty object", "null", {{"a", "1"}}, R"({"a":1})"},
  };
  for (const Case& c : cases) {
    json doc = parse(c.start);
    std::string got;
    for (const auto& [path, value] : c.writes) {
      auto st = SetNestedPath(doc, ParsePath(path), parse(value));
      got = st ? base::WriteJsonCompact(doc) : st.error().Message();
      if (!st) break;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(SetNestedPath, LimitsNameTheFlag) {
  struct Case {
    const char* name;
    const char* start;
    std::string path;
    const char* flag;
    const char* error;  // nullptr when the write succeeds
    size_t length = 0;  // then the length of the array "a"
  };
  std::string deepest;
  for (int i = 0; i < 10000; ++i) deepest += i == 0 ? "a" : ".a";
  const Case cases[] = {
      {"index at the bound", "{}", "a[10000]", "--set", nullptr, 10001},
      {"index past the bound", "{}", "a[10001]", "--set",
       "invalid --set: index 10001 of a is more than 10000 past the end of the array"},
      {"bound counts from the length", R"({"a":[1,2]})", "a[10002]", "--set", nullptr, 10003},
      {"largest index", "{}", "a[9223372036854775807]", "--set-str",
       "invalid --set-str: index 9223372036854775807 of a is more than 10000 past the end of the array"},
      {"nested array", "{}", "x.a[20000].y", "--set",
       "invalid --set: index 20000 of a is more than 10000 past the end of the array"},
      {"deepest key", "{}", deepest, "--set", nullptr},
      {"one level too deep", "{}", deepest + ".a", "--set",
       "invalid --set: the key nests 10001 levels deep (at most 10000)"},
      {"indexes nest too", "{}", "b[0]." + deepest.substr(2), "--set-str",
       "invalid --set-str: the key nests 10001 levels deep (at most 10000)"},
  };
  for (const Case& c : cases) {
    json doc = parse(c.start);
    auto st = SetNestedPath(doc, ParsePath(c.path), json(1), c.flag);
    if (c.error != nullptr) {
      ASSERT_FALSE(st.has_value()) << c.name;
      EXPECT_EQ(st.error().Message(), c.error) << c.name;
      continue;
    }
    ASSERT_OK(st) << c.name;
    if (c.length > 0) {
      EXPECT_EQ(doc["a"].size(), c.length) << c.name;
    }
  }
  // The default names --set.
  json doc = json::object();
  EXPECT_EQ(SetNestedPath(doc, ParsePath("a[99999]"), json(1)).error().Message(),
            "invalid --set: index 99999 of a is more than 10000 past the end of the array");
}

TEST(GetNestedPath, Lookups) {
  const json doc = parse(R"({"data":{"items":[{"name":"a"},{"name":"b"},{"name":"c"}],"gone":null},
                            "n":1,"list":[[1]]})");
  struct Case {
    const char* path;
    const char* want;  // compact JSON, or nullptr when nothing is found
  };
  const Case cases[] = {
      {"data.items[1].name", R"("b")"},
      {"data.items[2]", R"({"name":"c"})"},
      {"data.items[3]", nullptr},
      {"data.gone", "null"},
      {"data.gone.x", nullptr},
      {"data.missing", nullptr},
      {"n.x", nullptr},
      {"n[0]", nullptr},
      {"data[0]", nullptr},
      {"list[0]", "[1]"},
      {"list[0][0]", nullptr},
  };
  for (const Case& c : cases) {
    const json* got = GetNestedPath(doc, ParsePath(c.path));
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr) << c.path;
    } else {
      ASSERT_NE(got, nullptr) << c.path;
      EXPECT_EQ(base::WriteJsonCompact(*got), c.want) << c.path;
    }
  }
}

TEST(GetNestedPath, TopLevelArray) {
  const json doc = parse(R"([{"x":1}])");
  EXPECT_EQ(GetNestedPath(doc, ParsePath("x")), nullptr);
  EXPECT_EQ(GetNestedPath(doc, ParsePath("[0]")), nullptr);
  EXPECT_EQ(GetNestedPath(doc, {}), &doc);
}

}  // namespace
}  // namespace quarn::base
