#include "request/url_query.h"

#include <gtest/gtest.h>

namespace quarn::request {
namespace {

TEST(UrlQuery, EncodeSortsNamesAndKeepsValueOrder) {
  EXPECT_EQ(encodeQuery({{"limit", {"10"}}, {"active", {"true"}}, {"tag", {"b", "a"}}}),
            "active=true&limit=10&tag=b&tag=a");
  EXPECT_EQ(encodeQuery({}), "");
}

TEST(UrlQuery, ParseRoundTripsAndRejectsBrokenInput) {
  auto q = parseQuery("b=2&a=x+y%26z&&a=");
  ASSERT_TRUE(q);
  EXPECT_EQ(*q, (QueryValues{{"a", {"x y&z", ""}}, {"b", {"2"}}}));
  EXPECT_EQ(encodeQuery(*q), "a=x+y%26z&a=&b=2");
  EXPECT_FALSE(parseQuery("a=%zz"));
  EXPECT_FALSE(parseQuery("a=1;b=2"));
}

}  // namespace
}  // namespace quarn::request
