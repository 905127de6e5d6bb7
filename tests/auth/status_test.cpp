// Status blocks and credential masking.
#include "auth/status.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarn::auth {
namespace {

TEST(MaskSecret, LastFourBytesOnlyBeyondEight) {
  EXPECT_EQ(maskSecret(""), "****");
  EXPECT_EQ(maskSecret("abcdefgh"), "****");
  EXPECT_EQ(maskSecret("abcdefghi"), "****fghi");
  EXPECT_EQ(maskSecret("key-12345678"), "****5678");
  // Characters, not bytes: a cut UTF-8 sequence would show as garbage.
  EXPECT_EQ(maskSecret("abcdefgh\u00e9\u00e9"), "****gh\u00e9\u00e9");
  EXPECT_EQ(maskSecret("abcdefgh\U0001F511"), "****fgh\U0001F511");
  EXPECT_EQ(maskSecret("abcdefgh\x1b[2J"), "****\\x1b[2J");
}

TEST(PrintStatus, Blocks) {
  struct Case {
    const char* name;
    config::HostEntry entry;
    const char* want;
  };
  config::HostEntry bearer;
  bearer.oauth_token = "tok-abcdefgh";
  config::HostEntry apikey;
  apikey.auth_type = "apikey";
  apikey.api_key = "123456789012";
  apikey.user = "svc";
  config::HostEntry short_key = apikey;
  short_key.api_key = "12345678";
  config::HostEntry basic;
  basic.auth_type = "basic";
  basic.basic_user = "bob";
  basic.basic_password = "pw";
  config::HostEntry device;
  device.auth_type = "bearer";
  device.oauth_token = "short";
  device.user = "ada@example.com";
  device.login_type = "oauth_device";
  device.login_provider = "github";
  config::HostEntry device_no_provider = device;
  device_no_provider.login_provider = "";
  config::HostEntry odd;
  odd.auth_type = "custom";
  odd.oauth_token = "0123456789";
  const Case cases[] = {
      {"bearer by default", bearer,
       "h\n  ✓ Logged in as (unknown — run `telvio auth login` to validate)\n  ✓ Auth: bearer\n"
       "  ✓ Credential: ****efgh\n"},
      {"api key", apikey, "h\n  ✓ Logged in as svc\n  ✓ Auth: apikey\n  ✓ Credential: ****9012\n"},
      {"short api key", short_key, "h\n  ✓ Logged in as svc\n  ✓ Auth: apikey\n  ✓ Credential: ****\n"},
      {"basic", basic,
       "h\n  ✓ Logged in as (unknown — run `telvio auth login` to validate)\n  ✓ Auth: basic\n"
       "  ✓ Credential: bob:****\n"},
      {"device login", device,
       "h\n  ✓ Logged in as ada@example.com\n  ✓ Auth: bearer\n  ✓ Credential: ****\n"
       "  ✓ Login: oauth_device (github)\n"},
      {"device login without provider", device_no_provider,
       "h\n  ✓ Logged in as ada@example.com\n  ✓ Auth: bearer\n  ✓ Credential: ****\n  ✓ Login: oauth_device\n"},
      {"other types mask the token", odd,
       "h\n  ✓ Logged in as (unknown — run `telvio auth login` to validate)\n  ✓ Auth: custom\n"
       "  ✓ Credential: ****6789\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    printStatus(out, "h", c.entry, "telvio");
    EXPECT_EQ(out.str(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quarn::auth
