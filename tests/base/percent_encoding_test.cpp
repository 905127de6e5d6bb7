#include "base/percent_encoding.h"

#include <gtest/gtest.h>

namespace quarn::base {
namespace {

TEST(PercentEncoding, PathSegmentsAndQueryComponents) {
  EXPECT_EQ(EscapePathSegment("a/b c"), "a%2Fb%20c");
  EXPECT_EQ(EscapePathSegment("$&+:=@-._~;,?é"), "$&+:=@-._~%3B%2C%3F%C3%A9");
  EXPECT_EQ(EscapeQueryComponent("a b&c"), "a+b%26c");
  EXPECT_EQ(EscapeQueryComponent("x=1/2"), "x%3D1%2F2");
}

TEST(PercentEncoding, UnescapeIsTheInverseAndRefusesBrokenEscapes) {
  for (const std::string& s : {std::string(), std::string("a b&c=d/é"), std::string("100%"), std::string("\0\xff", 2)}) {
    EXPECT_EQ(UnescapeQueryComponent(EscapeQueryComponent(s)), std::string(s)) << s;
  }
  EXPECT_EQ(UnescapeQueryComponent("API%5fKEY+x"), "API_KEY x");
  EXPECT_FALSE(UnescapeQueryComponent("%4"));
  EXPECT_FALSE(UnescapeQueryComponent("%zz"));
}

}  // namespace
}  // namespace quarn::base
