#include "catalog/search.h"

#include <gtest/gtest.h>

#include "catalog/search_case.h"
#include "catalog/search_text.h"
#include "runtime/command_builder.h"

namespace quarn::catalog {
namespace {

CatalogCommand entry() {
  CatalogCommand e;
  e.kind = "operation";
  e.path = {"panels", "list-dashboards-v2"};
  e.service = "mod";
  e.group = "Panels";
  e.use = "list-dashboards-v2";
  e.aliases = {"alias-x"};
  e.shortcuts = {{"boardz", {}}};
  e.summary = "Show every board";
  e.description = "Across the Workspace";
  e.operation_id = "ListDashboardsV2";
  e.http = {"GET", "/api/v2/dashboards/{folder}", ""};
  e.flags = {{"owner_id", "owner", "query", "string", false, "", {}, "", {}, false, "filter by owner"}};
  return e;
}

TEST(ScoreToken, StrongestFieldWins) {
  const searchView v = newSearchView(entry());
  struct Case {
    std::string token;
    int score;
  };
  const Case cases[] = {
      {"list", 90},      // operation id (also in the use)
      {"dashboardsv2", 90},
      {"alias", 80},     // alias
      {"boardz", 80},    // shortcut
      {"pan", 60},       // a path word begins with it
      {"panel", 60},
      {"api", 45},       // path template
      {"folder", 45},
      {"show", 30},      // summary
      {"workspace", 30}, // description
      {"mod", 30},       // service
      {"get", 30},       // method
      {"owner", 25},     // flag name and API name
      {"id", 25},
      {"filter", 10},    // flag help
      {"zzz", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scoreToken(c.token, v), c.score) << c.token;
}

TEST(ScoreField, SubstringOrNormalisedSubstring) {
  EXPECT_EQ(scoreField("get-alerts", "alerts", 80), 80);
  EXPECT_EQ(scoreField("get-alerts", "get alerts", 80), 80);  // only the normalised text has it
  EXPECT_EQ(scoreField("get-alerts", "getalerts", 80), 0);
  EXPECT_EQ(scoreField("", "a", 80), 0);
}

TEST(ScoreCatalogCommand, KeepRuleAndBonus) {
  const searchView v = newSearchView(entry());
  struct Case {
    std::string query;
    int score;
    bool keep;
  };
  const Case cases[] = {
      {"show", 0, false},                  // one weak match
      {"show workspace", 60, true},        // two weak matches
      {"show zzz", 0, false},
      {"pan", 60, true},                   // one strong match
      {"zzz", 0, false},
      {"list-dashboards-v2", 270 + 100, true},  // the use, as typed
      {"ListDashboardsV2", 270 + 100, true},    // the operation id, lower-cased
      {"list dashboards v2", 270 + 100, true},  // normalised use
      {"list dashboards", 180, true},           // part of the use earns no bonus
      {"Panels List-Dashboards-V2", 330 + 100, true},  // the joined path
      {"boardz", 80 + 100, true},          // a shortcut's use
      {"BOARDZ!", 80 + 100, true},         // ... normalised
      {"list list", 180, true},            // repeated words count again
  };
  for (const Case& c : cases) {
    const auto tokens = searchTokens(c.query);
    const auto [score, keep] = scoreCatalogCommand(tokens, lowerSearchText(c.query), normalizeSearchText(c.query), v);
    EXPECT_EQ(keep, c.keep) << c.query;
    if (c.keep) {
      EXPECT_EQ(score, c.score) << c.query;
    }
  }
}

TEST(NewSearchView, LowerCasesEveryField) {
  CatalogCommand e = entry();
  e.summary = "ÜBER Alles";
  const searchView v = newSearchView(e);
  EXPECT_EQ(v.joined_path, "panels list-dashboards-v2");
  EXPECT_EQ(v.operation_id, "listdashboardsv2");
  EXPECT_EQ(normalizeSearchText(v.operation_id), "listdashboardsv2");
  EXPECT_EQ(normalizeSearchText(v.use), "list dashboards v2");
  EXPECT_EQ(v.summary, "über alles");
  EXPECT_EQ(v.method, "get");
  EXPECT_EQ(v.shortcut_uses, (std::vector<std::string>{"boardz"}));
  ASSERT_EQ(v.flags.size(), 1u);
  EXPECT_EQ(v.flags[0].flag, "owner");
}

operation::CommandSpec spec(std::string group, std::string use, std::string id) {
  operation::CommandSpec s;
  s.group = std::move(group);
  s.use = std::move(use);
  s.operation_id = std::move(id);
  s.method = "GET";
  s.path_tpl = "/x";
  return s;
}

class SearchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = {spec("users", "list-users", "ListUsers"), spec("alerts", "list-alerts", "ListAlerts"),
              spec("alerts", "get-alerts", "GetAlerts"), spec("alerts", "list-secret", "ListSecret")};
    table_[3].hidden = true;
    ASSERT_TRUE(runtime::BuildFlat(root_, "mod", table_));
  }
  std::vector<std::pair<int, std::string>> ranked(std::string_view query, int limit = 0, bool hidden = false) {
    std::vector<std::pair<int, std::string>> out;
    for (const SearchResult& r : SearchCatalog(root_, query, "app", "", hidden, {}, limit)) {
      out.emplace_back(r.score, r.command.path[0] + " " + r.command.path[1]);
    }
    return out;
  }
  std::vector<operation::CommandSpec> table_;
  cli::Command root_{"app", ""};
};

TEST_F(SearchTree, RanksByScoreThenPath) {
  EXPECT_EQ(ranked("list"), (std::vector<std::pair<int, std::string>>{
                                {90, "alerts list-alerts"}, {90, "users list-users"}}));
  EXPECT_EQ(ranked("list alerts"), (std::vector<std::pair<int, std::string>>{
                                       {280, "alerts list-alerts"}, {90, "alerts get-alerts"}, {90, "users list-users"}}));
}

TEST_F(SearchTree, HiddenOperationsOnlyWhenAsked) {
  EXPECT_TRUE(ranked("secret").empty());
  EXPECT_EQ(ranked("secret", 0, true).size(), 1u);
}

TEST_F(SearchTree, LimitAndEmptyQueries) {
  EXPECT_EQ(ranked("alerts", 1).size(), 1u);
  EXPECT_EQ(ranked("alerts", 0).size(), 2u);
  EXPECT_EQ(ranked("alerts", -1).size(), 2u);
  EXPECT_TRUE(ranked("").empty());
  EXPECT_TRUE(ranked(" -/ ").empty());
}

TEST(SearchResultsJson, ScoreThenCommand) {
  SearchResult r{42, entry()};
  const std::string text = SearchResultsJson({r}, base::JsonLayout::kCompact);
  EXPECT_TRUE(text.starts_with(R"([{"score":42,"command":{"kind":"operation","path":["panels",)")) << text;
  EXPECT_EQ(SearchResultsJson({}, base::JsonLayout::kIndented), "[]");
}

}  // namespace
}  // namespace quarn::catalog
