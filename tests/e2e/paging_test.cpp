// --all on every paged operation of the platform, against a server answering in the API
// document's envelopes: the pages merge in order, each request carries the right parameter,
// and an operation whose pages cannot be merged says so instead of printing null.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

// How a list asks for the page after the first.
enum class Style { kOffset, kPage, kCursor };

// A paged operation: its command line, its route, the member of "data" that holds its items.
struct PagedOperation {
  std::vector<std::string> args;
  std::string path;
  std::string list;
  Style style;
};

const PagedOperation kMergeable[] = {
    {{"dashboard", "list-dashboards-v2", "--limit", "2"}, "/api/v2/dashboards", "dashboards", Style::kOffset},
    {{"dashboard", "list-dashboards-for-user-v2", "--limit", "2"},
     "/api/v2/users/me/dashboards",
     "dashboards",
     Style::kOffset},
    {{"llmpricingrules", "list-llm-pricing-rules", "--limit", "2"}, "/api/v1/llm_pricing_rules", "items", Style::kOffset},
    {{"metrics", "list-metric-reduction-rules", "--limit", "2"}, "/api/v2/metric_reduction_rules", "rules",
     Style::kOffset},
    {{"gateway", "get-ingestion-keys", "--per_page", "2"}, "/api/v2/gateway/ingestion_keys", "keys", Style::kPage},
    {{"gateway", "search-ingestion-keys", "--name", "ci", "--per_page", "2"},
     "/api/v2/gateway/ingestion_keys/search",
     "keys",
     Style::kPage},
    {{"rules", "get-rule-history-timeline", "--id", "41", "--start", "1", "--end", "2", "--limit", "2"},
     "/api/v2/rules/41/history/timeline",
     "items",
     Style::kCursor},
};

// Answers whose "data" holds no list of items: key and value maps, and whether they are complete.
const std::pair<std::vector<std::string>, std::string> kUnmergeable[] = {
    {{"fields", "get-fields-keys"}, "/api/v1/fields/keys"},
    {{"fields", "get-fields-values"}, "/api/v1/fields/values"},
    {{"rules", "get-rule-history-filter-keys", "--id", "41"}, "/api/v2/rules/41/history/filter_keys"},
    {{"rules", "get-rule-history-filter-values", "--id", "41"}, "/api/v2/rules/41/history/filter_values"},
};

constexpr int kPages = 3;
constexpr int kPageItems = 2;

// Which of the three pages (0, 1, 2) a request asks for; kPages and more are past the end.
int pageAsked(const httplib::Request& req, Style style) {
  auto number = [&](const char* name, int fallback) {
    return req.has_param(name) ? std::stoi(req.get_param_value(name)) : fallback;
  };
  switch (style) {
    case Style::kOffset:
      return number("offset", 0) / kPageItems;
    case Style::kPage:
      return number("page", 1) - 1;
    case Style::kCursor:
      return req.has_param("cursor") ? std::stoi(req.get_param_value("cursor").substr(1)) : 0;
  }
  return kPages;
}

// Page `page` of a list of kPages * kPageItems items, ids "1", "2", ..., in the envelope.
std::string pageOf(const PagedOperation& op, int page) {
  json items = json::array();
  for (int i = 0; page < kPages && i < kPageItems; ++i) items.push_back({{"id", std::to_string(page * kPageItems + i + 1)}});
  json data = {{op.list, items}, {"total", kPages * kPageItems}};
  if (op.style == Style::kCursor && page + 1 < kPages) data["nextCursor"] = "c" + std::to_string(page + 1);
  return json{{"status", "success"}, {"data", data}}.dump();
}

// The query of the request for page `page`, after the command's own parameters `base`.
std::string queryFor(const PagedOperation& op, const std::string& base, int page) {
  std::map<std::string, std::string> params;
  for (size_t at = 0; at < base.size();) {
    const size_t amp = std::min(base.find('&', at), base.size());
    const std::string pair = base.substr(at, amp - at);
    params[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    at = amp + 1;
  }
  if (page > 0) {
    switch (op.style) {
      case Style::kOffset:
        params["offset"] = std::to_string(page * kPageItems);
        break;
      case Style::kPage:
        params["page"] = std::to_string(page + 1);
        break;
      case Style::kCursor:
        params["cursor"] = "c" + std::to_string(page);
        break;
    }
  }
  std::string out;
  for (const auto& [name, value] : params) out += (out.empty() ? "" : "&") + name + "=" + value;
  return out;
}

class Paging : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto& r = server_.Routes();
    for (const PagedOperation& op : kMergeable) {
      r.Get(op.path, [&op](const httplib::Request& req, httplib::Response& res) {
        Json(res, 200, pageOf(op, pageAsked(req, op.style)));
      });
    }
    for (const auto& [args, path] : kUnmergeable) {
      r.Get(path, [](const httplib::Request&, httplib::Response& res) {
        Json(res, 200, R"({"status":"success","data":{"keys":{"service.name":[{"name":"service.name"}]},"complete":false}})");
      });
    }
    r.Get("/api/v2/metrics", [](const httplib::Request& req, httplib::Response& res) {
      Json(res, 200,
           req.has_param("searchText") ? R"({"status":"success","data":{"metrics":[{"metricName":"up"}]}})"
                                       : R"({"status":"success","data":{"metrics":[{"metricName":"up"}],"nextCursor":"c1"}})");
    });
    StartLoggedIn();
  }

  std::vector<std::string> targetsSince(size_t first) const {
    std::vector<std::string> out;
    const auto all = server_.Requests();
    for (size_t i = first; i < all.size(); ++i) out.push_back(all[i].target);
    return out;
  }
};

std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<const char*> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(Paging, EveryPagedListMergesItsPagesInOrder) {
  for (const PagedOperation& op : kMergeable) {
    SCOPED_TRACE(op.args[1]);
    const size_t before = server_.RequestCount();
    auto r = run(with(op.args, {"--all", "-o", "raw"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, R"({"data":{")" + op.list + R"(":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"},{"id":"5"},{"id":"6"}]}})");

    const std::vector<std::string> sent = targetsSince(before);
    ASSERT_FALSE(sent.empty());
    const std::string base = sent[0].substr(sent[0].find('?') + 1);
    std::vector<std::string> want;
    // Offsets and page numbers end on an empty page; the cursor on a page that names no next one.
    const int requests = op.style == Style::kCursor ? kPages : kPages + 1;
    for (int page = 0; page < requests; ++page) want.push_back(op.path + "?" + queryFor(op, base, page));
    EXPECT_EQ(sent, want);
  }
}

TEST_F(Paging, MaxPagesStillBoundsEveryList) {
  for (const PagedOperation& op : kMergeable) {
    SCOPED_TRACE(op.args[1]);
    const size_t before = server_.RequestCount();
    auto r = run(with(op.args, {"--all", "--max-pages", "2", "-o", "raw"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, R"({"data":{")" + op.list + R"(":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"}]}})");
    EXPECT_EQ(server_.RequestCount() - before, 2u);
  }
}

TEST_F(Paging, AnswersWithoutAListCannotBePaged) {
  for (const auto& [args, path] : kUnmergeable) {
    SCOPED_TRACE(args[1]);
    const size_t before = server_.RequestCount();
    auto r = run(with(args, {"--all"}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: --all cannot page " + args[0] + " " + args[1] + ": its answer holds no list of items\n");
    EXPECT_EQ(server_.RequestCount() - before, 1u);
    // Without --all the answer is shown as it is.
    EXPECT_EQ(run(with(args, {"-o", "raw"})).exit_code, 0);
  }
}

// The metrics list names a next cursor, but no parameter of the operation takes it back.
TEST_F(Paging, ACursorThatCannotBeSentBackFailsUnlessThePageIsTheWholeList) {
  auto cut = run({"metrics", "list-metrics", "--all"});
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err,
            "Error: --all cannot page metrics list-metrics: its answer names a next page (data.nextCursor) but the "
            "operation has no parameter to ask for it\n");
  auto whole = run({"metrics", "list-metrics", "--search-text", "up", "--all", "-o", "raw"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  EXPECT_EQ(whole.out, R"({"data":{"metrics":[{"metricName":"up"}]}})");
}

}  // namespace
}  // namespace quarn::testing
