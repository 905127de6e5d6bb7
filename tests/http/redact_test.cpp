#include "http/redact.h"

#include <gtest/gtest.h>

namespace quarn::http {
namespace {

TEST(IsSensitiveDebugName, ExactNamesAndFragments) {
  for (const char* name : {"Cookie", "set-cookie", "AUTHORIZATION", "Proxy-Authorization", "x-api-key", "token",
                           "x-refresh-token", "monkey", "keyword", "client_secret", "Password", "credentials",
                           "API_KEY"}) {
    EXPECT_TRUE(isSensitiveDebugName(name)) << name;
  }
  for (const char* name : {"accept", "user", "cookies-enabled", "authorization-mode", "x-api", "pass", "", "auth"}) {
    EXPECT_FALSE(isSensitiveDebugName(name)) << name;
  }
}

TEST(IsDebugEnvVarContainer, Spellings) {
  for (const char* name : {"env", "ENV", "env_vars", "EnvVars", "ENVIRONMENT-VARIABLES", "environment_variables",
                           "e_n_v"}) {
    EXPECT_TRUE(isDebugEnvVarContainer(name)) << name;
  }
  for (const char* name : {"environment", "vars", "envs", "env vars", ""}) {
    EXPECT_FALSE(isDebugEnvVarContainer(name)) << name;
  }
}

TEST(RedactDebugBody, Cases) {
  struct Case {
    const char* name;
    const char* content_type;
    std::string body;
    std::string want;
  };
  const Case cases[] = {
      {"empty", "application/json", "", ""},
      {"sensitive member, re-encoded sorted and compact", "application/json",
       R"({ "user": "u", "password": "p" })", R"({"password":"***","user":"u"})"},
      {"whole nested value masked", "application/json; charset=utf-8",
       R"({"credentials":{"a":1},"list":[{"api_key":[1,2]}]})", R"({"credentials":"***","list":[{"api_key":"***"}]})"},
      {"env pairs mask value, keep key", "application/json",
       R"({"env_vars":[{"key":"DB_PASSWORD","value":"x","note":"n"},{"key":"A","VALUE":"y"}]})",
       R"({"env_vars":[{"key":"DB_PASSWORD","note":"n","value":"***"},{"VALUE":"y","key":"***"}]})"},
      {"env pair lookup is case-sensitive for key and value", "application/json",
       R"({"env":{"Key":"k","Value":"v"}})", R"({"env":{"Key":"***","Value":"v"}})"},
      {"env pair needs a container name", "application/json", R"([{"key":"a","value":"b"}])",
       R"([{"key":"***","value":"b"}])"},
      {"env pair masks the value case-insensitively", "application/json",
       R"({"Env":{"key":"k","value":"v","Value":"w"}})", R"({"Env":{"Value":"***","key":"k","value":"***"}})"},
      {"escaping of the re-encoded document", "application/json", R"({"a":"<&>","secret":1})",
       R"({"a":"\u003c\u0026\u003e","secret":"***"})"},
      {"nothing to mask: text masking replaces the whole field", "application/json",
       R"({ "q": "api_key=abc" })", R"({ "q": "api_key=***)"},
      {"a masked member also masks pairs inside other strings", "application/json",
       R"({"note":"api_key=abc&x=1","token":"t","list":["password=p"]})",
       R"({"list":["password=***"],"note":"api_key=***\u0026x=1","token":"***"})"},
      {"json that does not parse", "application/json", R"({"password":"p","x":)",
       R"({"password":"p","x":)"},
      {"problem+json is text masked only", "application/problem+json", R"({"token":"t"})", R"({"token":"t"})"},
      {"form", "application/x-www-form-urlencoded", "user=a&password=b", "user=a&password=***"},
      {"text lines", "text/plain", "token=abc\nname=x\r\nsecret = s;key=", "token=***\nname=x\r\nsecret =***;key="},
      {"repeated pair replaced everywhere", "text/plain", "a=1&token=t&token=t", "a=1&token=***&token=***"},
      {"no content type", "", "password=p", "password=***"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactDebugBody(c.content_type, c.body), c.want) << c.name;
}

TEST(RedactURLQuery, SensitiveParameterValuesAreMasked) {
  struct Case {
    const char* url;
    const char* want;
  };
  const Case cases[] = {
      {"https://h/p", "https://h/p"},
      {"https://h/p?page=2", "https://h/p?page=2"},
      {"https://h/p?access_token=abc&page=2", "https://h/p?access_token=***&page=2"},
      {"https://h/p?page=2&API%5FKEY=abc#frag", "https://h/p?page=2&API%5FKEY=***#frag"},
      {"https://h/p?token=&flag&x=1", "https://h/p?token=&flag&x=1"},
      {"https://h/p?client+secret=a+b", "https://h/p?client+secret=***"},
      {"https://h/p?", "https://h/p?"},
      // A fragment holds pairs too: a Location that hands a token back in one.
      {"https://h/cb#access_token=abc&state=s", "https://h/cb#access_token=***&state=s"},
      {"https://h/p?a=1#frag&token=abc", "https://h/p?a=1#frag&token=***"},
      {"https://h/p#x?token=abc", "https://h/p#x?token=***"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactURLQuery(c.url), c.want) << c.url;
}

TEST(MaskSecrets, EveryOccurrenceAsItIsOrInsideJSONText) {
  struct Case {
    const char* name;
    std::vector<std::string> secrets;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"plain, twice", {"tok-123456"}, "bad tok-123456 (tok-123456)", "bad *** (***)"},
      {"escaped in JSON", {R"(pa"ss\word)"}, R"({"m":"pa\"ss\\word"})", R"({"m":"***"})"},
      {"the longer first", {"abcdef", "abcdefgh"}, "abcdefgh abcdef", "*** ***"},
      {"too short to look for", {"k", "12345"}, "key 12345", "key 12345"},
      {"empty ones ignored", {"", "secret"}, "a secret", "a ***"},
      {"nothing to mask", {}, "text", "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskSecrets(c.text, c.secrets), c.want) << c.name;
}

TEST(RedactHeaders, SensitiveNamesAndTheCredentialHeader) {
  Header h;
  h.Set("Accept", "application/json");
  h.Add("X-Multi", "a");
  h.Add("X-Multi", "b");
  h.Set("Authorization", "Bearer t");
  h.Set("X-Tenant", "k");
  h.Set("Set-Cookie", "s");
  h.Set("Location", "https://h/ops/1?access_token=X&page=2");
  EXPECT_EQ(redactHeaders(h, "x-tenant"), (std::map<std::string, std::string>{{"Accept", "application/json"},
                                                                             {"Authorization", "***"},
                                                                             {"Location", "https://h/ops/1?access_token=***&page=2"},
                                                                             {"Set-Cookie", "***"},
                                                                             {"X-Multi", "a, b"},
                                                                             {"X-Tenant", "***"}}));
  EXPECT_EQ(redactHeaders(h, "").at("X-Tenant"), "k");
}

TEST(MediaTypeOf, Forms) {
  EXPECT_EQ(mediaTypeOf("Application/JSON; charset=utf-8"), "application/json");
  EXPECT_EQ(mediaTypeOf("text/plain;;bad=\""), "text/plain");
  EXPECT_EQ(mediaTypeOf("text"), "text");
  EXPECT_EQ(mediaTypeOf(""), std::nullopt);
  EXPECT_EQ(mediaTypeOf("a b/c"), std::nullopt);
}

}  // namespace
}  // namespace quarn::http
