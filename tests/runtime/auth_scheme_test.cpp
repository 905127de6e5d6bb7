#include "runtime/auth_scheme.h"

#include <gtest/gtest.h>

namespace quarn::runtime {
namespace {

TEST(NewAuthFromHost, SchemesAndHeaders) {
  struct Case {
    const char* name;
    config::HostEntry entry;
    std::string header;  // expected credential header, "" for none
    std::string value;
    std::string header_name;
  };
  const Case cases[] = {
      {"empty type is bearer", {.auth_type = "", .oauth_token = "t1"}, "Authorization", "Bearer t1", "Authorization"},
      {"bearer", {.auth_type = "bearer", .oauth_token = "t2"}, "Authorization", "Bearer t2", "Authorization"},
      {"bearer without token", {.auth_type = "bearer"}, "", "", "Authorization"},
      {"basic", {.auth_type = "basic", .basic_user = "Aladdin", .basic_password = "open sesame"}, "Authorization",
       "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Authorization"},
      {"basic without password", {.auth_type = "basic", .basic_user = "ab"}, "Authorization", "Basic YWI6",
       "Authorization"},
      {"basic without user", {.auth_type = "basic", .basic_password = "p"}, "", "", "Authorization"},
      {"apikey default header", {.auth_type = "apikey", .api_key = "k"}, "X-Api-Key", "k", "X-Api-Key"},
      {"apikey custom header", {.auth_type = "apikey", .api_key = "k", .api_key_header = "x-custom-key"},
       "X-Custom-Key", "k", "X-Custom-Key"},
      {"apikey without key", {.auth_type = "apikey", .api_key_header = "X-K"}, "", "", "X-K"},
  };
  for (const auto& c : cases) {
    auto auth = NewAuthFromHost(c.entry);
    ASSERT_TRUE(auth) << c.name;
    http::Request req;
    req.header.Set("Authorization", "stale");
    req.header.Set("X-Api-Key", "stale");
    req.header.Set("X-Custom-Key", "stale");
    ASSERT_TRUE((*auth)->Apply(req)) << c.name;
    EXPECT_EQ((*auth)->HeaderName(), c.header_name) << c.name;
    if (c.header.empty()) {
      http::Header untouched;
      untouched.Set("Authorization", "stale");
      untouched.Set("X-Api-Key", "stale");
      untouched.Set("X-Custom-Key", "stale");
      EXPECT_EQ(req.header, untouched) << c.name;
    } else {
      ASSERT_NE(req.header.Values(c.header), nullptr) << c.name;
      EXPECT_EQ(*req.header.Values(c.header), std::vector<std::string>{c.value}) << c.name;
    }
  }
}

TEST(NewAuthFromHost, UnknownTypes) {
  for (std::string type : {"oauth", "Bearer", "token", "a\"b"}) {
    auto auth = NewAuthFromHost({.auth_type = type});
    ASSERT_FALSE(auth) << type;
    EXPECT_EQ(auth.error().Message(), "unknown auth type: \"" + (type == "a\"b" ? std::string("a\\\"b") : type) + "\"");
  }
}

TEST(BasicAuth, Base64PaddingForms) {
  struct Case {
    const char* user;
    const char* password;
    const char* want;
  };
  const Case cases[] = {{"a", "", "Basic YTo="}, {"ab", "c", "Basic YWI6Yw=="}, {"é", "€", "Basic w6k64oKs"}};
  for (const auto& c : cases) {
    http::Request req;
    ASSERT_TRUE(http::BasicAuth(c.user, c.password).Apply(req));
    EXPECT_EQ(req.header.Get("Authorization"), c.want) << c.user;
  }
}

}  // namespace
}  // namespace quarn::runtime
