// The normal form of a host and the base URL built from it.
#include "http/host_name.h"

#include <gtest/gtest.h>

namespace quarn::http {
namespace {

TEST(NormalizeHostname, Forms) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"example.com", "example.com"},
      {"https://example.com/", "example.com"},
      {"http://example.com/", "http://example.com"},
      {"HTTPS://example.com", "example.com"},
      {"HTTP://example.com", "http://example.com"},
      {"  example.com///  ", "example.com"},
      {"https://example.com:8443/api/", "example.com:8443/api"},
      {"Example.COM", "Example.COM"},
      {"https://", "https:"},
      {"", ""},
      {"\u00a0example.com\u3000", "example.com"},
      {"\u2003https://example.com/\u2028\n", "example.com"},
      {"\u0085http://example.com\u202f", "http://example.com"},
      // Taking one thing off can uncover another.
      {"example.com / /", "example.com"},
      {"https:// example.com", "example.com"},
      {"http://example.com/ ", "http://example.com"},
      {"https://HTTPS://example.com", "example.com"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeHostname(c.in), c.want) << c.in;
    EXPECT_EQ(NormalizeHostname(c.want), c.want) << "normal forms stay as they are: " << c.want;
  }
}

TEST(BaseURL, Forms) {
  struct Case {
    const char* host;
    const char* want;  // nullptr: error
  };
  const Case cases[] = {
      {"example.com", "https://example.com"},
      {"  example.com///  ", "https://example.com"},
      {"http://localhost:8080/", "http://localhost:8080"},
      {"https://example.com/api/", "https://example.com/api"},
      {"HTTP://example.com", "http://example.com"},
      {" HttpS://example.com/ ", "https://example.com"},
      {"", nullptr},
      {" \t ", nullptr},
  };
  for (const auto& c : cases) {
    auto url = BaseURL(c.host);
    if (c.want == nullptr) {
      ASSERT_FALSE(url) << c.host;
      EXPECT_EQ(url.error().Message(), "empty hostname");
    } else {
      ASSERT_TRUE(url) << c.host;
      EXPECT_EQ(*url, c.want);
    }
  }
}

}  // namespace
}  // namespace quarn::http
