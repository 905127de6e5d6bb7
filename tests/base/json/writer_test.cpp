#include "base/json/writer.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace quarn::base {
namespace {

using Json = nlohmann::ordered_json;

// The streaming writer and the base writer must agree byte for byte on the same document.
TEST(JsonWriter, MatchesTheBaseWriter) {
  const Json doc = Json::parse(R"({"a": "x<y>&z", "b": [], "c": {}, "d": [1, true, null, "é"],
                                   "e": {"f": {"g": ["h", {"i": "j"}]}}, "k": -7})");
  for (JsonLayout layout : {JsonLayout::kCompact, JsonLayout::kIndented}) {
    JsonWriter w(layout);
    w.BeginObject();
    w.Key("a");
    w.String("x<y>&z");
    w.Key("b");
    w.BeginArray();
    w.EndArray();
    w.Key("c");
    w.BeginObject();
    w.EndObject();
    w.Key("d");
    w.BeginArray();
    w.Int(1);
    w.Bool(true);
    w.Null();
    w.String("é");
    w.EndArray();
    w.Key("e");
    WriteJsonValue(w, doc["e"]);
    w.Key("k");
    w.Int(-7);
    w.EndObject();
    std::string want = layout == JsonLayout::kIndented ? WriteJsonIndented(doc) : WriteJsonCompact(doc);
    if (layout == JsonLayout::kIndented) want.pop_back();  // the stream writer adds no line feed
    EXPECT_EQ(w.Take(), want);
  }
}

TEST(JsonWriter, EscapesLikeTheBaseWriter) {
  for (std::string s : {"plain", "quote\" back\\slash", "tab\tnew\nline", "\x01", "bad \xff byte", "\u2028", "ünï"}) {
    JsonWriter w(JsonLayout::kCompact);
    w.String(s);
    EXPECT_EQ(w.Take(), QuoteJsonString(s)) << s;
  }
}

}  // namespace
}  // namespace quarn::base
