#include "runtime/pagination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/percent_encoding.h"
#include "generated/telvio/table.h"
#include "http/client.h"
#include "recording_sink.h"
#include "runtime/errors.h"
#include "runtime/progress.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::runtime {
namespace {

using testing::TestServer;

const http::Context kCtx = http::Context::Background();

int intParam(const httplib::Request& req, const char* name, int fallback) {
  return req.has_param(name) ? std::stoi(req.get_param_value(name)) : fallback;
}

// A server and the options and sink every paging test uses.
class PaginateTest : public ::testing::Test {
 protected:
  base::Result<std::string> paginate(const std::string& method, const std::string& target, const http::RequestPayload& body,
                                     const std::string& list_path, int max_pages, const operation::PaginationHint& hint) {
    return PaginateAll(kCtx, first(method, target, body), paging(list_path, max_pages, hint), PaginateHooks{&sink_});
  }
  http::Exchange first(const std::string& method, const std::string& target, const http::RequestPayload& body) const {
    return {.host = server_.URL(), .method = method, .target = target, .body = body, .options = options_};
  }
  static Paging paging(const std::string& list_path, int max_pages, const operation::PaginationHint& hint) {
    return {"things list", list_path, max_pages, hint};
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.target);
    return out;
  }

  TestServer server_;
  http::HostOptions options_;
  RecordingSink sink_;
};

const operation::PaginationHint kOffset{.strategy = "offset", .token_param = "offset", .limit_param = "limit"};

TEST_F(PaginateTest, OffsetFollowsTheRunningCountUntilAnEmptyPage) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    switch (intParam(req, "offset", 0)) {
      case 0:
        return res.set_content(R"([{"id":9007199254740993,"b":1,"a":2},{"id":18446744073709551615}])",
                               "application/json");
      case 2:
        return res.set_content(R"([{"id":-9223372036854775808},{"id":3,"tag":"<&>"}])", "application/json");
      default:
        return res.set_content("[]", "application/json");
    }
  });
  server_.Start();

  auto merged = paginate("GET", "/items?limit=2", {}, "", 0, kOffset);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, R"([{"a":2,"b":1,"id":9007199254740993},{"id":18446744073709551615},{"id":-9223372036854775808},)"
                     R"({"id":3,"tag":"\u003c\u0026\u003e"}])");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/items?limit=2", "/items?limit=2&offset=2", "/items?limit=2&offset=4"}));
}

// Starting again from zero would fetch the first request's items twice.
TEST_F(PaginateTest, OffsetCountsOnFromTheFirstRequestsOffset) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    const int offset = intParam(req, "offset", 0);
    res.set_content(offset == 2 ? "[3,4]" : offset == 4 ? "[5]" : "[]", "application/json");
  });
  server_.Start();

  auto merged = paginate("GET", "/items?offset=2", {}, "", 0, kOffset);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, "[3,4,5]");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/items?offset=2", "/items?offset=4", "/items?offset=5"}));
}

// Page numbers count pages, whatever a page holds: from 1 when the first request names none,
// else from the page it names.
TEST_F(PaginateTest, PageNumbersCountPages) {
  server_.Routes().Get("/keys", [](const httplib::Request& req, httplib::Response& res) {
    const int page = intParam(req, "page", 1);
    res.set_content(page <= 3 ? R"({"data":{"keys":[{"p":)" + std::to_string(page) + R"(},{"p":0}]}})"
                              : R"({"data":{"keys":[]}})",
                    "application/json");
  });
  server_.Start();

  const operation::PaginationHint hint{.strategy = "page", .token_param = "page", .limit_param = "per_page"};
  struct Case {
    const char* target;
    const char* want;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      {"/keys?per_page=2", R"({"data":{"keys":[{"p":1},{"p":0},{"p":2},{"p":0},{"p":3},{"p":0}]}})",
       {"/keys?per_page=2", "/keys?page=2&per_page=2", "/keys?page=3&per_page=2", "/keys?page=4&per_page=2"}},
      {"/keys?page=3", R"({"data":{"keys":[{"p":3},{"p":0}]}})", {"/keys?page=3", "/keys?page=4"}},
  };
  for (const Case& c : cases) {
    const size_t before = server_.RequestCount();
    auto merged = paginate("GET", c.target, {}, "data.keys", 0, hint);
    ASSERT_OK(merged);
    EXPECT_EQ(*merged, c.want) << c.target;
    std::vector<std::string> got = targets();
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    EXPECT_EQ(got, c.targets) << c.target;
  }
}

TEST_F(PaginateTest, PageBudgetStopsSilently) {
  server_.Routes().Get(
      "/items", [](const httplib::Request&, httplib::Response& res) { res.set_content("[1,2]", "application/json"); });
  server_.Start();

  struct Case {
    int max_pages;
    size_t want_requests;
  };
  for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{0, 100}, Case{-3, 100}}) {
    const size_t before = server_.RequestCount();
    auto merged = paginate("GET", "/items", {}, "", c.max_pages, kOffset);
    ASSERT_OK(merged);
    EXPECT_EQ(server_.RequestCount() - before, c.want_requests) << c.max_pages;
    EXPECT_EQ(std::count(merged->begin(), merged->end(), ','), static_cast<long>(2 * c.want_requests - 1))
        << c.max_pages;
  }
}

TEST_F(PaginateTest, ItemsPastTheMemoryBudgetStopPagingWithAnError) {
  server_.Routes().Get("/items", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"(["0123456789","0123456789"])", "application/json");
  });
  server_.Start();
  struct Case {
    size_t budget;
    const char* want;
    size_t want_requests;
  };
  const Case cases[] = {
      {60, "the items of 3 pages take more than the 60 bytes --all holds in memory (fetch fewer with --max-pages)", 3},
      {10, "the items of 1 page take more than the 10 bytes --all holds in memory (fetch fewer with --max-pages)", 1},
  };
  for (const auto& c : cases) {
    const size_t before = server_.RequestCount();
    PaginateHooks hooks{&sink_};
    hooks.memory_budget = c.budget;
    auto merged = PaginateAll(kCtx, first("GET", "/items", {}), paging("", 0, kOffset), hooks);
    ASSERT_FALSE(merged) << c.budget;
    EXPECT_EQ(merged.error().Message(), c.want);
    EXPECT_EQ(server_.RequestCount() - before, c.want_requests) << c.budget;
  }
}

TEST_F(PaginateTest, CursorWithoutTokenFieldFetchesOnePage) {
  server_.Routes().Get("/metrics", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"data":{"metrics":[{"n":"a"}],"nextCursor":"2"}})", "application/json");
  });
  server_.Start();

  operation::PaginationHint hint{.strategy = "cursor", .limit_param = "limit"};
  auto merged = paginate("GET", "/metrics", {}, "data.metrics", 0, hint);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, R"({"data":{"metrics":[{"n":"a"}]}})");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(PaginateTest, CursorStopsWhenThePageHasNoToken) {
  server_.Routes().Get("/metrics", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("cursor") == "a b/c") {
      return res.set_content(R"({"data":{"metrics":[3]},"meta":{}})", "application/json");
    }
    res.set_content(R"({"data":{"metrics":[1,2],"total":9},"meta":{"next":"a b/c"}})", "application/json");
  });
  server_.Start();

  operation::PaginationHint hint{.strategy = "cursor", .token_param = "cursor", .token_field = "meta.next"};
  auto merged = paginate("GET", "/metrics?limit=2&cursor=old&cursor=older", {}, "data.metrics", 0, hint);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, R"({"data":{"metrics":[1,2,3]}})");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/metrics?limit=2&cursor=old&cursor=older", "/metrics?cursor=a+b%2Fc&limit=2"}));
}

TEST_F(PaginateTest, BodyCursorStopsOnHasNextPageFalse) {
  server_.Routes().Post("/graphql", [](const httplib::Request& req, httplib::Response& res) {
    const bool second = req.body.find("\"after\"") != std::string::npos;
    res.set_content(second ? R"({"data":{"items":{"nodes":[3],"pageInfo":{"hasNextPage":false,"endCursor":"c2"}}}})"
                           : R"({"data":{"items":{"nodes":[1,2],"pageInfo":{"hasNextPage":true,"endCursor":"c1"}}}})",
                    "application/json");
  });
  server_.Start();

  operation::PaginationHint hint{
      .strategy = "body-cursor", .token_param = "variables.after", .token_field = "data.items.pageInfo.endCursor"};
  http::RequestPayload body = http::BodyBytes{R"({"query":"{ items }","variables":{"first":2}})"};
  auto merged = paginate("POST", "/graphql?x=1", body, "data.items.nodes", 0, hint);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, R"({"data":{"items":{"nodes":[1,2,3]}}})");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"query":"{ items }","variables":{"first":2}})");
  EXPECT_EQ(requests[1].target, "/graphql?x=1");
  EXPECT_EQ(requests[1].body, R"({"query":"{ items }","variables":{"after":"c1","first":2}})");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
}

TEST_F(PaginateTest, BodyCursorWithoutABodyFails) {
  server_.Routes().Post("/graphql", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"items":[1],"cursor":"c1"})", "application/json");
  });
  server_.Start();

  operation::PaginationHint hint{.strategy = "body-cursor", .token_param = "after", .token_field = "cursor"};
  auto merged = paginate("POST", "/graphql", {}, "items", 0, hint);
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().Message(), "pagination body must be JSON");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(PaginateTest, UnknownStrategyKeepsTheFirstPage) {
  server_.Routes().Get(
      "/items", [](const httplib::Request&, httplib::Response& res) { res.set_content("[1]", "application/json"); });
  server_.Start();

  auto merged = paginate("GET", "/items", {}, "", 0, operation::PaginationHint{.strategy = "link-header"});
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, "[1]");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// Merging pages that hold no list would print null and report success: the items are lost.
TEST_F(PaginateTest, AFirstPageWithoutAListCannotBePaged) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("answer"), "application/json");
  });
  server_.Start();

  struct Case {
    const char* answer;
    const char* list_path;
    const char* want;  // the error, or nullptr when the pages merge
  };
  const Case cases[] = {
      {R"({"status":"success","data":[1,2]})", "", "its answer holds no list of items"},
      {R"({"data":{"keys":{"a":"string"},"complete":true}})", "data.keys", "its answer holds no list of items at data.keys"},
      {R"({"data":{"total":0}})", "data.keys", "its answer holds no list of items at data.keys"},
      {R"({"data":{"keys":"a"}})", "data.keys", "its answer holds no list of items at data.keys"},
      {"[1] trailing", "", "its answer holds no list of items"},
      {R"({"data":{"keys":null,"total":0}})", "data.keys", nullptr},
      {R"({"data":{"keys":[]}})", "data.keys", nullptr},
  };
  for (const Case& c : cases) {
    const size_t before = server_.RequestCount();
    auto merged = paginate("GET", "/items?answer=" + base::EscapeQueryComponent(c.answer), {}, c.list_path, 0, kOffset);
    EXPECT_EQ(server_.RequestCount() - before, 1u) << c.answer;
    if (c.want == nullptr) {
      ASSERT_OK(merged) << c.answer;
      EXPECT_EQ(*merged, R"({"data":{"keys":null}})") << c.answer;
      continue;
    }
    ASSERT_FALSE(merged) << c.answer << ": " << *merged;
    EXPECT_EQ(merged.error().Message(), std::string("--all cannot page things list: ") + c.want);
  }
}

// A cursor the operation has no parameter for cannot ask for the next page; stopping would
// pass the first page off as the whole list.
TEST_F(PaginateTest, ACursorWithoutItsParameterCannotBePaged) {
  server_.Routes().Get("/metrics", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_param("last") ? R"({"data":{"metrics":[{"n":"a"}]}})"
                                          : R"({"data":{"metrics":[{"n":"a"}],"nextCursor":"2"}})",
                    "application/json");
  });
  server_.Start();

  const operation::PaginationHint hint{.strategy = "cursor", .token_field = "data.nextCursor", .limit_param = "limit"};
  auto merged = paginate("GET", "/metrics", {}, "data.metrics", 0, hint);
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().Message(),
            "--all cannot page things list: its answer names a next page (data.nextCursor) but the operation has no "
            "parameter to ask for it");
  // The whole list in one page, or one page asked for, is no loss.
  auto whole = paginate("GET", "/metrics?last=1", {}, "data.metrics", 0, hint);
  ASSERT_OK(whole);
  EXPECT_EQ(*whole, R"({"data":{"metrics":[{"n":"a"}]}})");
  auto one = paginate("GET", "/metrics", {}, "data.metrics", 1, hint);
  ASSERT_OK(one);
  EXPECT_EQ(server_.RequestCount(), 3u);
}

// A first page as long as the limit asked for, without a next token, may well not be all.
TEST_F(PaginateTest, AFullFirstPageWithoutANextTokenIsNoted) {
  server_.Routes().Get("/timeline", [](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("cursor")) return res.set_content(R"({"data":{"items":[{"i":3},{"i":4}]}})", "application/json");
    res.set_content(req.has_param("more") ? R"({"data":{"items":[{"i":1},{"i":2}],"nextCursor":"c"}})"
                                          : R"({"data":{"items":[{"i":1},{"i":2}]}})",
                    "application/json");
  });
  server_.Start();

  const operation::PaginationHint hint{
      .strategy = "cursor", .token_param = "cursor", .token_field = "data.nextCursor", .limit_param = "limit"};
  const std::string note =
      "note: the answer named no further page, yet its 2 items are as many as limit=2 asked for: there may be more\n";
  struct Case {
    const char* target;
    std::string want_err;
  };
  const Case cases[] = {
      {"/timeline?limit=2", note},
      {"/timeline?limit=3", ""},
      {"/timeline", ""},
      {"/timeline?limit=2&more=1", ""},  // the last page may be full: the first one named it
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    options_.err = &err;
    auto merged = paginate("GET", c.target, {}, "data.items", 0, hint);
    ASSERT_OK(merged) << c.target;
    EXPECT_EQ(err.str(), c.want_err) << c.target;
  }
}

// Servers cut strings inside an emoji, and send integers past 64 bits: the items stay.
TEST_F(PaginateTest, ItemsWithLoneSurrogatesAndWideIntegersAreKept) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    switch (intParam(req, "offset", 0)) {
      case 0:
        return res.set_content(R"([{"id":123456789012345678901234567890,"t":"cut \ud83d"}])", "application/json");
      case 1:
        return res.set_content(R"([{"id":-18446744073709551616,"t":"\udc00"}])", "application/json");
      default:
        return res.set_content("[]", "application/json");
    }
  });
  server_.Start();

  auto merged = paginate("GET", "/items", {}, "", 0, kOffset);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged,
            "[{\"id\":123456789012345678901234567890,\"t\":\"cut \xEF\xBF\xBD\"},"
            "{\"id\":-18446744073709551616,\"t\":\"\xEF\xBF\xBD\"}]");
  EXPECT_EQ(server_.RequestCount(), 3u);
}

TEST_F(PaginateTest, APageThatIsNotJsonEndsPagingKeepingTheItems) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_param("offset") ? R"([{"id":2}, truncated)" : R"([{"id":1}])", "application/json");
  });
  server_.Start();

  auto merged = paginate("GET", "/items", {}, "", 0, kOffset);
  ASSERT_OK(merged);
  EXPECT_EQ(*merged, R"([{"id":1}])");
  EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(PaginateTest, AFailedPageIsTheErrorAndEarlierItemsAreDropped) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("offset")) {
      res.status = 404;
      return res.set_content(R"({"error":"gone"})", "application/json");
    }
    res.set_content("[1]", "application/json");
  });
  server_.Start();

  auto merged = paginate("GET", "/items", {}, "", 0, kOffset);
  ASSERT_FALSE(merged);
  const auto* http = merged.error().As<http::HTTPError>();
  ASSERT_NE(http, nullptr) << merged.error().Message();
  EXPECT_EQ(http->Status(), 404);
  EXPECT_EQ(http->URL(), server_.URL() + "/items?offset=1");
  EXPECT_EQ(ClassifyError(merged.error())->ExitCode(), 3);
  EXPECT_EQ(sink_.events.back(), "<clear>");
}

TEST_F(PaginateTest, ProgressCountsPagesAndItemsAndIsClearedAtTheEnd) {
  server_.Routes().Get("/items", [](const httplib::Request& req, httplib::Response& res) {
    int offset = intParam(req, "offset", 0);
    res.set_content(offset == 0 ? "[1]" : offset == 1 ? "[2,3]" : "[]", "application/json");
  });
  server_.Start();

  ASSERT_TRUE(paginate("GET", "/items", {}, "", 0, kOffset));
  EXPECT_EQ(sink_.events, (std::vector<std::string>{"fetching page 1", "fetching page 2, 1 item so far",
                                                    "fetching page 3, 3 items so far", "<clear>"}));

  sink_.events.clear();
  options_.debug = true;
  std::ostringstream trace;
  options_.err = &trace;
  ASSERT_TRUE(paginate("GET", "/items", {}, "", 0, kOffset));
  EXPECT_TRUE(sink_.events.empty()) << "debug traces own standard error";
}

// The two gateway list rows of the platform table, as generated: page numbers in "page", the
// keys under data.keys of the platform's envelope.
TEST_F(PaginateTest, GatewayRowsOfThePlatformTable) {
  std::vector<const operation::CommandSpec*> rows;
  for (const operation::CommandSpec& spec : telvio::generated::Table()) {
    if (spec.group == "gateway" && spec.output.pagination) rows.push_back(&spec);
  }
  ASSERT_EQ(rows.size(), 2u);
  for (const operation::CommandSpec* row : rows) {
    server_.Routes().Get(row->path_tpl, [](const httplib::Request& req, httplib::Response& res) {
      const int page = intParam(req, "page", 1);
      const char* keys = page == 1 ? R"([{"id":1},{"id":2}])" : page == 2 ? R"([{"id":3}])" : "[]";
      res.set_content(std::string(R"({"status":"success","data":{"keys":)") + keys +
                          R"(,"_pagination":{"page":)" + std::to_string(page) + R"(,"pages":2}}})",
                      "application/json");
    });
  }
  server_.Start();

  for (const operation::CommandSpec* row : rows) {
    SCOPED_TRACE(row->use);
    const size_t before = server_.RequestCount();
    const std::string target = row->path_tpl + "?name=ci&per_page=2";
    auto merged = paginate(row->method, target, {}, row->output.list_path, 0, *row->output.pagination);
    ASSERT_OK(merged);
    EXPECT_EQ(*merged, R"({"data":{"keys":[{"id":1},{"id":2},{"id":3}]}})");
    std::vector<std::string> got = targets();
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    EXPECT_EQ(got, (std::vector<std::string>{target, row->path_tpl + "?name=ci&page=2&per_page=2",
                                             row->path_tpl + "?name=ci&page=3&per_page=2"}));
  }
}

TEST(ExtractItemsRaw, Table) {
  using Items = std::vector<std::string>;
  struct Case {
    std::string page;
    const char* list_path;
    std::optional<Items> want;  // nullopt: the page holds no list there
  };
  const Case cases[] = {
      {"[1,\"a\",null]", "", Items{"1", "\"a\"", "null"}},
      {"[]", "", Items{}},
      {R"({"items":[1]})", "", std::nullopt},
      {R"({"data":{"items":[{"b":1,"a":[true,null]}]}})", "data.items", Items{R"({"a":[true,null],"b":1})"}},
      {R"([{"items":[1]}])", "items", std::nullopt},
      {R"({"data":{}})", "data", std::nullopt},
      {R"({"data":{"items":{}}})", "data.items", std::nullopt},
      {R"({"data":null})", "data", Items{}},
      {"null", "", std::nullopt},
      {"not json", "", std::nullopt},
      {"[1] [2]", "", std::nullopt},
      {R"({"a":[[1],[2,3]]})", "a[1]", Items{"2", "3"}},
      {R"({"n":[9007199254740993,18446744073709551615,-9223372036854775808,1.50]})",
       "n",
       Items{"9007199254740993", "18446744073709551615", "-9223372036854775808", "1.5"}},
      {R"([123456789012345678901234567890,-18446744073709551616])",
       "",
       Items{"123456789012345678901234567890", "-18446744073709551616"}},
      {R"([{"name":"cut \ud83d"},"\udc00"])", "", Items{"{\"name\":\"cut \xEF\xBF\xBD\"}", "\"\xEF\xBF\xBD\""}},
      {R"({"d":[1],"x":{},"d":[2,3]})", "d", Items{"2", "3"}},  // the last of equal keys, as the parser keeps
      {R"({"\u0064ata":{"it\u0065ms":[true]}})", "data.items", Items{"true"}},
      {R"({"data":[1] x})", "data", std::nullopt},
      {"[" + std::string(10001, '[') + std::string(10001, ']') + "]", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(extractItemsRaw(c.page, c.list_path), c.want) << c.page << " @ " << c.list_path;
}

TEST(ExtractJSONString, Table) {
  struct Case {
    const char* page;
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {R"({"meta":{"next":"abc"}})", "meta.next", "abc"},
      {R"({"meta":{"next":"abc"}})", "", ""},
      {R"({"n":5})", "n", ""},
      {R"({"n":null})", "n", ""},
      {R"({"a":["x","y"]})", "a[1]", "y"},
      {R"(["x"])", "[0]", ""},
      {"not json", "a", ""},
      {R"({"a":{"b":"c"}})", "a.c", ""},
      {R"({"t":"old","t":"a\"b\u00e9"})", "t", "a\"b\xC3\xA9"},
      {R"({"t":"x"} trailing)", "t", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(extractJSONString(c.page, c.path), c.want) << c.page << " @ " << c.path;
}

TEST(ExtractJSONBool, Table) {
  struct Case {
    const char* page;
    const char* path;
    std::optional<bool> want;
  };
  const Case cases[] = {
      {R"({"p":{"hasNextPage":true}})", "p.hasNextPage", true},
      {R"({"p":{"hasNextPage":false}})", "p.hasNextPage", false},
      {R"({"p":{"hasNextPage":"false"}})", "p.hasNextPage", std::nullopt},
      {R"({"p":{"hasNextPage":0}})", "p.hasNextPage", std::nullopt},
      {R"({"p":{}})", "p.hasNextPage", std::nullopt},
      {R"({"p":true})", "", std::nullopt},
      {"[true]", "[0]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(extractJSONBool(c.page, c.path), c.want) << c.page << " @ " << c.path;
}

TEST(SetQueryParam, Table) {
  struct Case {
    const char* path;
    const char* name;
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"/x", "offset", "2", "/x?offset=2"},
      {"/x?", "offset", "2", "/x?offset=2"},
      {"/x?limit=10", "offset", "20", "/x?limit=10&offset=20"},
      {"/x?z=1&cursor=a&a=2&cursor=b", "cursor", "n", "/x?a=2&cursor=n&z=1"},
      {"/x?q=a+b&r=%2f&q=c", "c", "x y&z", "/x?c=x+y%26z&q=a+b&q=c&r=%2F"},
      {"/x?&&a=1&flag", "p", "1", "/x?a=1&flag=&p=1"},
      {"/x?bad=%zz&keep=1", "page", "3", "/x?page=3"},
      {"/x?a=1;b=2", "page", "3", "/x?page=3"},
      {"/x?a=%4", "page", "3", "/x?page=3"},
      {"/x?a=1?b=2", "page", "3", "/x?a=1%3Fb%3D2&page=3"},
      {"", "p", "1", "?p=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(setQueryParam(c.path, c.name, c.value), c.want) << c.path;
}

TEST(SetBodyParam, Table) {
  struct Case {
    http::RequestPayload body;
    const char* path;
    const char* want;   // compact body, or nullptr when an error is expected
    const char* error;  // the whole message, or its beginning when it ends in "..."
  };
  const Case cases[] = {
      {http::BodyBytes{R"({"q":"x","n":9007199254740993})"}, "variables.after",
       R"({"n":9007199254740993,"q":"x","variables":{"after":"t"}})", ""},
      {nlohmann::json{{"after", "old"}}, "after", R"({"after":"t"})", ""},
      {nlohmann::ordered_json{{"z", 1}, {"a", 2}}, "p", R"({"a":2,"p":"t","z":1})", ""},
      {http::BodyBytes{R"({"v":[]})"}, "v[1].after", R"({"v":[null,{"after":"t"}]})", ""},
      {http::BodyBytes{"{}"}, "", nullptr, "pagination token body path is empty"},
      {http::BodyBytes{"not json"}, "after", nullptr, "pagination body is not JSON: parse error..."},
      {http::BodyBytes{"[1]"}, "after", nullptr, "pagination body is not JSON: expected an object, found array"},
      {http::BodyBytes{""}, "after", nullptr, "pagination body is not JSON: ..."},
      {http::RequestPayload{}, "after", nullptr, "pagination body must be JSON"},
      {http::FormValues{{"a", {"1"}}}, "after", nullptr, "pagination body must be JSON"},
      {nlohmann::json::array({1}), "after", nullptr, "pagination body must be JSON"},
      {http::BodyBytes{R"({"a":"s"})"}, "a.b", nullptr, "conflicting --set: a is not an object"},
  };
  for (const Case& c : cases) {
    auto got = setBodyParam(c.body, c.path, "t");
    if (c.want != nullptr) {
      ASSERT_OK(got) << c.path;
      EXPECT_EQ(*got, c.want);
      continue;
    }
    ASSERT_FALSE(got) << c.path << ": " << *got;
    std::string error = c.error;
    if (error.ends_with("...")) {
      EXPECT_TRUE(got.error().Message().starts_with(error.substr(0, error.size() - 3))) << got.error().Message();
    } else {
      EXPECT_EQ(got.error().Message(), error);
    }
  }
}

TEST(BuildMergedJSON, Table) {
  struct Case {
    std::vector<std::string> items;
    const char* list_path;
    const char* want;
  };
  const Case cases[] = {
      {{}, "", "null"},
      {{}, "data.items", R"({"data":{"items":null}})"},
      {{"1", R"({"a":1,"b":2})", "18446744073709551615"}, "", R"([1,{"a":1,"b":2},18446744073709551615])"},
      {{"1"}, "data.items", R"({"data":{"items":[1]}})"},
      {{"1"}, "items[1]", R"({"items":[null,[1]]})"},
      {{"123456789012345678901234567890", R"({"a":1})"},
       "a[0].b",
       R"({"a":[{"b":[123456789012345678901234567890,{"a":1}]}]})"},
  };
  for (const Case& c : cases) {
    auto got = buildMergedJSON(c.items, c.list_path);
    ASSERT_OK(got) << c.list_path;
    EXPECT_EQ(*got, c.want) << c.list_path;
  }
  auto bad = buildMergedJSON({"1"}, "a[20000]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "invalid --set: index 20000 of a is more than 10000 past the end of the array");
}

}  // namespace
}  // namespace quarn::runtime
