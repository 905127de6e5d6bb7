// `search` over the platform's 213 operations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/run_app.h"

namespace quarn {
namespace {

using nlohmann::json;
using testing::RunApp;

using Ranking = std::vector<std::pair<int, std::string>>;

Ranking ranked(std::vector<std::string> args) {
  args.insert(args.begin(), "search");
  args.push_back("--json");
  auto r = RunApp(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Ranking out;
  for (const json& hit : json::parse(r.out)) {
    out.emplace_back(hit["score"].get<int>(),
                     hit["command"]["path"][0].get<std::string>() + " " + hit["command"]["path"][1].get<std::string>());
  }
  return out;
}

TEST(Search, GetAlerts) {
  const Ranking r = ranked({"get alerts"});
  ASSERT_EQ(r.size(), 20u);
  EXPECT_EQ(r[0], (std::pair<int, std::string>{280, "alerts get-alerts"}));
  EXPECT_EQ(r[1], (std::pair<int, std::string>{180, "metrics get-metric-alerts"}));
  EXPECT_EQ(r[2], (std::pair<int, std::string>{90, "authdomains get-auth-domain"}));
  for (std::size_t i = 2; i < r.size(); ++i) {
    EXPECT_EQ(r[i].first, 90);
    EXPECT_NE(r[i].second.find(" get-"), std::string::npos) << r[i].second;
    if (i > 2) {
      EXPECT_LT(r[i - 1].second, r[i].second);
    }
  }
}

TEST(Search, TokenEquivalences) {
  const Ranking want = ranked({"get alerts"});
  for (const char* query : {"GetAlerts", "Get-Alerts", "get_alerts", "GET ALERTS"}) {
    EXPECT_EQ(ranked({query}), want) << query;
  }
  EXPECT_EQ(ranked({"get", "alerts"}), want);  // several arguments form one query
}

TEST(Search, ListDashboards) {
  const Ranking r = ranked({"list dashboards"});
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[0], (std::pair<int, std::string>{180, "dashboard list-dashboards-for-user-v2"}));
  EXPECT_EQ(r[1], (std::pair<int, std::string>{180, "dashboard list-dashboards-v2"}));
  EXPECT_EQ(r[2], (std::pair<int, std::string>{90, "authdomains list-auth-domains"}));
  for (std::size_t i = 2; i < r.size(); ++i) EXPECT_EQ(r[i].first, 90);
}

TEST(Search, ApiKey) {
  // 80 for "key" in the command's name plus 45 for "api" in the path template.
  const Ranking r = ranked({"api key"});
  ASSERT_EQ(r.size(), 20u);
  EXPECT_EQ(r[0], (std::pair<int, std::string>{135, "fields get-fields-keys"}));
  EXPECT_EQ(r[1], (std::pair<int, std::string>{135, "gateway create-ingestion-key"}));
  EXPECT_EQ(r[8], (std::pair<int, std::string>{135, "gateway update-ingestion-key-limit"}));
  std::size_t i = 0;
  for (; i < r.size() && r[i].first == 135; ++i) {
    EXPECT_NE(r[i].second.find("-key"), std::string::npos) << r[i].second;
    if (i > 0) {
      EXPECT_LT(r[i - 1].second, r[i].second);
    }
  }
  EXPECT_EQ(i, 14u);
  for (; i < r.size(); ++i) EXPECT_LT(r[i].first, 135);
}

TEST(Search, NothingMatches) {
  auto r = RunApp({"search", "zzz"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  r = RunApp({"search", "zzz", "--json"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "[]\n");
}

TEST(Search, OneWeakWordIsNotEnough) {
  // "usage" and "statistics" occur only in summaries ("Get usage statistics").
  EXPECT_TRUE(ranked({"usage"}).empty());
  EXPECT_TRUE(ranked({"statistics"}).empty());
  EXPECT_EQ(ranked({"usage statistics"}), (Ranking{{60, "stats get-stats"}}));
}

TEST(Search, Limits) {
  EXPECT_EQ(ranked({"get", "--limit", "3"}).size(), 3u);
  EXPECT_EQ(ranked({"get", "--limit", "0"}).size(), 20u);
  EXPECT_EQ(ranked({"get", "--limit", "-1"}).size(), 20u);
  EXPECT_GT(ranked({"get", "--limit", "500"}).size(), 20u);
}

TEST(Search, TextOutputIsTheSummaryOfEachHit) {
  auto r = RunApp({"search", "list", "dashboards", "--limit", "2"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "dashboard list-dashboards-for-user-v2\n  List dashboards for the current user\n"
            "  GET /api/v2/users/me/dashboards\n\n"
            "dashboard list-dashboards-v2\n  List dashboards\n  GET /api/v2/dashboards\n");
}

TEST(Search, JsonHitsCarryTheWholeEntry) {
  auto r = RunApp({"search", "GetAlerts", "--json", "--limit", "1"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("[\n  {\n    \"score\": 280,\n    \"command\": {\n      \"kind\": \"operation\",\n"));
  const json hits = json::parse(r.out);
  EXPECT_EQ(hits[0]["command"]["operation_id"], "GetAlerts");
}

TEST(Search, NeedsAQuery) {
  auto r = RunApp({"search"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: requires at least 1 arg(s), only received 0\n");
}

}  // namespace
}  // namespace quarn
