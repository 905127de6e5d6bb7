#include "catalog/search_text.h"

#include <gtest/gtest.h>

namespace quarn::catalog {
namespace {

TEST(NormalizeSearchText, WordsOfLettersAndDigits) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"-_/", ""},
      {"GetDashboardsV2", "get dashboards v2"},
      {"list-dashboards", "list dashboards"},
      {"/api/v1/alerts", "api v1 alerts"},
      {"ServerURL", "server url"},
      {"ABCServer", "abcserver"},
      {"getHTTPResponse", "get httpresponse"},
      {"v2Beta", "v2 beta"},
      {"  Get--Alerts  ", "get alerts"},
      {"get_alerts", "get alerts"},
      {"GET ALERTS", "get alerts"},
      {"Get-Alerts", "get alerts"},
      {"a.b,c;d!e?f", "a b c d e f"},
      {"{id}", "id"},
      {"x\tY\nz", "x y z"},
      // Beyond ASCII: letters and decimal digits of any script, camel case in any script.
      {"ÄrgerÜber", "ärger über"},
      {"καλημέραΚόσμε", "καλημέρα κόσμε"},
      {"ПриветМир", "привет мир"},
      {"straße", "straße"},
      {"日本語テキスト", "日本語テキスト"},
      {"قيمة٣Ab", "قيمة٣ ab"},
      {"x٣Y", "x٣ y"},
      {"Ⅻ", ""},            // a letter-like number, not a decimal digit
      {"naïve café", "naïve café"},
      {"e\u0301x", "e x"},  // a combining mark separates
      {"a\xff" "B", "a b"},  // an invalid byte separates
      {"a\u00a0b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeSearchText(c.in), c.want) << c.in;
}

TEST(NormalizeSearchText, CaseOfThePreviousCharacterAsTyped) {
  // After a separator there is no previous character, so no split is owed.
  EXPECT_EQ(normalizeSearchText("a-B"), "a b");
  EXPECT_EQ(normalizeSearchText("AB"), "ab");
  EXPECT_EQ(normalizeSearchText("aB"), "a b");
  EXPECT_EQ(normalizeSearchText("1B"), "1 b");
  EXPECT_EQ(normalizeSearchText("ǅA"), "ǆa");  // a title-case letter is neither upper nor lower case
}

TEST(SearchTokens, WordsAndRepeats) {
  EXPECT_EQ(searchTokens("Get-Alerts get_alerts"), (std::vector<std::string>{"get", "alerts", "get", "alerts"}));
  EXPECT_EQ(searchTokens("GetAlerts"), (std::vector<std::string>{"get", "alerts"}));
  EXPECT_TRUE(searchTokens("").empty());
  EXPECT_TRUE(searchTokens(" -- / ").empty());
}

}  // namespace
}  // namespace quarn::catalog
