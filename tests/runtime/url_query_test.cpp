#include "runtime/url_query.h"

#include <gtest/gtest.h>

namespace quarn::runtime {
namespace {

TEST(UrlQuery, Escaping) {
  EXPECT_EQ(escapePathSegment("a/b c"), "a%2Fb%20c");
  EXPECT_EQ(escapePathSegment("$&+:=@-._~;,?é"), "$&+:=@-._~%3B%2C%3F%C3%A9");
  EXPECT_EQ(escapeQueryComponent("a b&c"), "a+b%26c");
  EXPECT_EQ(escapeQueryComponent("x=1/2"), "x%3D1%2F2");
}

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
  EXPECT_FALSE(unescapeQueryComponent("%4"));
}

}  // namespace
}  // namespace quarn::runtime
