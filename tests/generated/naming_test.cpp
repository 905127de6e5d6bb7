#include "tools/gen/naming.h"

#include <gtest/gtest.h>

namespace telvio::gen {
namespace {

using quarn::operation::ParamLocation;
using quarn::operation::ParamSpec;

TEST(KebabCaseTest, FollowsTheNamingRule) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"GetAlerts", "get-alerts"},
      {"GetChannelByID", "get-channel-by-id"},
      {"HandleExportRawDataPOST", "handle-export-raw-data-post"},
      {"CreateSessionBySAMLCallback", "create-session-by-saml-callback"},
      {"GetWaterfallV4", "get-waterfall-v4"},
      {"startUnixMilli", "start-unix-milli"},
      {"SAMLResponse", "saml-response"},
      {"per_page", "per_page"},
      {"RemoveUserRoleByUserIDAndRoleID", "remove-user-role-by-user-id-and-role-id"},
      {"ListUnmappedLLMModels", "list-unmapped-llm-models"},
      {"already-kebab", "already-kebab"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KebabCase(c.in), c.want) << c.in;
}

TEST(ParamHelpTest, AppendsLocationRequiredFormatAndEnum) {
  struct Case {
    quarn::operation::ParamSpec param;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {{.name = "keyId", .in = ParamLocation::kPath, .required = true}, "keyId", "keyId (path, required)"},
      {{.name = "limit", .in = ParamLocation::kQuery}, "limit", "limit (query)"},
      {{.name = "startUnixMilli", .in = ParamLocation::kQuery, .format = "int64"},
       "startUnixMilli",
       "startUnixMilli (query, int64)"},
      {{.name = "start", .in = ParamLocation::kQuery, .required = true, .format = "int64"},
       "start",
       "start (query, required, int64)"},
      // The default is deliberately not mentioned.
      {{.name = "format", .in = ParamLocation::kQuery, .default_ = "csv", .enum_ = {"csv", "jsonl"}},
       "The output format for the export.",
       "The output format for the export. (query, one of: csv|jsonl)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamHelp(c.param, c.text), c.want);
}

TEST(PickColumnsTest, PreferredThenTopLevelThenNested) {
  EXPECT_EQ(PickColumns({"id", "name", "zone", "b.c"}), (std::vector<std::string>{"name", "id", "zone", "b.c"}));
}

TEST(PickColumnsTest, TenPlainFieldsGiveTheFirstSixInByteOrder) {
  EXPECT_EQ(PickColumns({"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"}),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(PickColumnsTest, UpperCaseSortsBeforeLowerCase) {
  EXPECT_EQ(PickColumns({"generatorURL", "endsAt", "Zeta"}),
            (std::vector<std::string>{"Zeta", "endsAt", "generatorURL"}));
}

TEST(PickColumnsTest, StopsAtSixPreferredColumns) {
  EXPECT_EQ(PickColumns({"uuid", "uid", "id", "type", "kind", "name", "namespace", "aaa"}),
            (std::vector<std::string>{"name", "namespace", "kind", "type", "id", "uid"}));
}

TEST(PickColumnsTest, NothingGivesNothing) { EXPECT_TRUE(PickColumns({}).empty()); }

}  // namespace
}  // namespace telvio::gen
