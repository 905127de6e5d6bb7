#include "base/json/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::base {
namespace {

TEST(JsonReader, RawKeepsTheExactText) {
  JsonReader r(R"( [ {"a" : [1, "x\"y"]} , 2 ] )");
  std::vector<std::string> raws;
  ASSERT_TRUE(r.Array([&] {
    std::string_view raw;
    if (!r.Raw(raw)) return false;
    raws.emplace_back(raw);
    return true;
  }));
  EXPECT_TRUE(r.End());
  EXPECT_EQ(raws, (std::vector<std::string>{R"({"a" : [1, "x\"y"]})", "2"}));
}

}  // namespace
}  // namespace quarn::base
