#include "operation/sensitive_param.h"

#include <gtest/gtest.h>

namespace quarn::operation {
namespace {

TEST(SensitiveParam, NamesFlagsAndFormats) {
  struct Case {
    std::string name, flag, type, format;
    bool sensitive;
  };
  const Case cases[] = {
      {"password", "password", "string", "", true},
      {"password", "password", "int64", "", false},
      {"password", "password", "", "", false},
      {"token", "token", "string", "", true},
      {"tokenizer", "tokenizer", "string", "", false},
      {"access_token", "access-token", "string", "", true},
      {"X-API-Key", "x-api-key", "string", "", true},
      {"client_secret", "client-secret", "string", "", true},
      {"auth", "token-id", "string", "", true},  // "authtokenid" across the boundary
      {"pin", "pin", "string", "Password", true},
      {"name", "name", "string", "", false},
      {"id", "token", "string", "", true},
  };
  for (const Case& c : cases) {
    ParamSpec p;
    p.name = c.name;
    p.flag = c.flag;
    p.in = ParamLocation::kQuery;
    p.value_type = c.type;
    p.format = c.format;
    EXPECT_EQ(isSensitiveStringParam(p), c.sensitive) << c.name << " " << c.flag;
  }
  EXPECT_EQ(sensitiveNameKey("X-API-Key"), "xapikey");
  EXPECT_EQ(sensitiveNameKey("apiKey_é.1"), "apikey1");
}

}  // namespace
}  // namespace quarn::operation
