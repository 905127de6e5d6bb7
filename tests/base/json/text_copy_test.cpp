#include "base/json/text_copy.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/json/writer.h"

namespace quarn::base {
namespace {

using Json = nlohmann::ordered_json;

TEST(WriteJsonText, IsLaidOutAnew) {
  const std::string compact = R"({"a":{"b":["c",{}],"d":[]},"e":"f: {g, h}"})";
  const std::string spaced = R"( { "a" : { "b" : [ "c" , { } ] , "d" : [ ] } , "e" : "f: {g, h}" } )";
  for (const std::string& raw : {compact, spaced}) {
    JsonWriter c(JsonLayout::kCompact);
    WriteJsonText(c, raw);
    EXPECT_EQ(c.Take(), compact);

    JsonWriter w(JsonLayout::kIndented);
    w.BeginObject();
    w.Key("schema");
    WriteJsonText(w, raw);
    w.EndObject();
    std::string want = WriteJsonIndented(Json{{"schema", Json::parse(compact)}});
    want.pop_back();
    EXPECT_EQ(w.Take(), want);
  }
}

}  // namespace
}  // namespace quarn::base
