#include "base/json/members.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarn::base {
namespace {

struct Inner {
  std::string name;
};

struct Record {
  std::string text;
  bool flag = false;
  int count = 0;
  std::vector<std::string> list;
  std::vector<std::string> path;
  std::map<std::string, std::string> labels;
  std::optional<Inner> inner;
  std::vector<Inner> inners;
};

JsonMembers<Inner> innerMembers() {
  static constexpr JsonMember<Inner> kMembers[] = {JsonField<&Inner::name>("name")};
  return kMembers;
}

JsonMembers<Record> recordMembers() {
  static constexpr JsonMember<Record> kMembers[] = {
      JsonField<&Record::text>("text"),
      JsonField<&Record::flag>("flag"),
      JsonField<&Record::count>("count", JsonPresence::kOmitEmpty),
      JsonField<&Record::list>("list", JsonPresence::kOmitEmpty),
      JsonField<&Record::path>("path", JsonPresence::kNullWhenEmpty),
      JsonField<&Record::labels>("labels", JsonPresence::kOmitEmpty),
      JsonField<&Record::inner, innerMembers>("inner", JsonPresence::kOmitEmpty),
      JsonField<&Record::inners, innerMembers>("inners"),
  };
  return kMembers;
}

std::string write(const Record& r) {
  JsonWriter w(JsonLayout::kCompact);
  WriteJsonRecord(w, r, recordMembers());
  return w.Take();
}

TEST(JsonMembers, WritesInTableOrderLeavingEmptyMembersOut) {
  EXPECT_EQ(write({}), R"({"text":"","flag":false,"path":null,"inners":[]})");
  const Record full{"t", true, 3, {"a"}, {"p", "q"}, {{"z", "1"}, {"b", "2"}}, Inner{"i"}, {{"x"}, {"y"}}};
  EXPECT_EQ(write(full), R"({"text":"t","flag":true,"count":3,"list":["a"],"path":["p","q"],)"
                         R"("labels":{"b":"2","z":"1"},"inner":{"name":"i"},"inners":[{"name":"x"},{"name":"y"}]})");
}

TEST(JsonMembers, ReadsBackWhatTheyWrite) {
  const Record full{"t", true, 3, {"a"}, {"p", "q"}, {{"z", "1"}}, Inner{"i"}, {{"x"}}};
  const std::string text = write(full);
  Record back;
  JsonReader r(text);
  ASSERT_TRUE(ReadJsonRecord(r, back, recordMembers()));
  EXPECT_EQ(write(back), text);
}

TEST(JsonMembers, UnknownKeysSkippedNullAbsentListsReplacedMapsAdded) {
  Record rec;
  rec.text = "old";
  rec.list = {"old"};
  rec.labels = {{"a", "1"}};
  JsonReader r(R"({"extra": {"deep": [1, {"x": null}]}, "text": null, "list": ["n"], "labels": {"b": "2"},)"
               R"( "inner": null, "count": 7})");
  ASSERT_TRUE(ReadJsonRecord(r, rec, recordMembers()));
  EXPECT_EQ(rec.text, "old");
  EXPECT_EQ(rec.list, (std::vector<std::string>{"n"}));
  EXPECT_EQ(rec.labels, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  EXPECT_FALSE(rec.inner);
  EXPECT_EQ(rec.count, 7);
}

TEST(JsonMembers, AMemberOfTheWrongTypeFails) {
  for (std::string_view text : {R"({"text": 1})", R"({"flag": "yes"})", R"({"count": 1.5})", R"({"inners": [1]})"}) {
    Record rec;
    JsonReader r(text);
    EXPECT_FALSE(ReadJsonRecord(r, rec, recordMembers())) << text;
  }
}

}  // namespace
}  // namespace quarn::base
