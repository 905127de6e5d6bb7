#include "mcp/tools.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "base/json.h"
#include "in_process_runner.h"
#include "mcp/call_result.h"
#include "mcp/jsonrpc.h"
#include "mcp/operations.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

// The program in-process against a local server, logged in through a throw-away
// configuration directory; every command line the tools run is recorded.
class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get(R"(/api/v1/channels/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"data":{"id":)" + std::string(req.matches[1]) + "}}", "application/json");
    });
    server_.Start();
    quarn::testing::WriteFile(dir_.Join("hosts.yml"), server_.URL() + ":\n  oauth_token: tools-token\n");
  }

  Tools tools(ToolMode mode, bool allow_write = false) {
    ToolsOptions o;
    o.program = "telvio";
    o.mode = mode;
    o.allow_write = allow_write;
    o.pins.hostname = server_.URL();
    Runner real = quarn::testing::InProcessRunner();
    Runner recording = [this, real](const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                                    std::ostream& err) {
      runs_.push_back(args);
      return real(args, in, out, err);
    };
    return Tools(recording, std::move(o), log_);
  }

  // Every tool of every page.
  static std::vector<json> listAll(Tools& t) {
    std::vector<json> all;
    json params = json::object();
    for (;;) {
      auto page = t.List(params);
      EXPECT_TRUE(page) << page.error().message;
      if (!page) return all;
      EXPECT_LE((*page)["tools"].size(), kToolsPerPage);
      for (const json& tool : (*page)["tools"]) all.push_back(tool);
      if (!page->contains("nextCursor")) return all;
      params["cursor"] = (*page)["nextCursor"];
    }
  }

  static json call(Tools& t, const char* params) {
    auto result = t.Call(*base::ParseJson(params));
    EXPECT_TRUE(result) << result.error().message;
    return result ? *result : json();
  }

  static std::string text(const json& result) { return result["content"][0]["text"].get<std::string>(); }

  quarn::testing::TempDir dir_;
  quarn::testing::ScopedEnv config_{"TELVIO_CONFIG_DIR", dir_.Path()};
  quarn::testing::TestServer server_;
  std::vector<std::vector<std::string>> runs_;
  std::ostringstream log_;
};

TEST_F(ToolsTest, CatalogModeListsThreeToolsWithoutReadingTheCatalog) {
  Tools t = tools(ToolMode::kCatalog);
  const std::vector<json> listed = listAll(t);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["name"], "search");
  EXPECT_EQ(listed[1]["name"], "show");
  EXPECT_EQ(listed[2]["name"], "call");
  EXPECT_EQ(listed[2]["annotations"]["readOnlyHint"], true);
  EXPECT_TRUE(runs_.empty());
}

TEST_F(ToolsTest, OperationsModeListsOneToolPerOperationInPages) {
  Tools read_only = tools(ToolMode::kOperations);
  Tools all = tools(ToolMode::kOperations, true);
  const std::vector<json> listed = listAll(read_only);
  const std::vector<json> everything = listAll(all);
  EXPECT_EQ(runs_.size(), 2u) << "the catalog is read once per session";

  std::stringstream catalog_out, unused_err;
  std::istringstream no_input;
  ASSERT_EQ(quarn::testing::InProcessRunner()({"commands", "--json"}, no_input, catalog_out, unused_err), 0);
  auto ops = ReadOperations(catalog_out.str());
  ASSERT_TRUE(ops);
  const auto reading = std::count_if(ops->begin(), ops->end(), [](const Operation& op) { return op.ReadOnly(); });
  EXPECT_EQ(listed.size(), 1 + static_cast<std::size_t>(reading));
  EXPECT_EQ(everything.size(), 1 + ops->size());
  EXPECT_GT(everything.size(), kToolsPerPage) << "the list comes in more than one page";

  const std::regex rule("^[a-zA-Z0-9_-]{1,64}$");
  std::set<std::string> names;
  for (const json& tool : everything) {
    const std::string name = tool["name"];
    EXPECT_TRUE(std::regex_match(name, rule)) << name;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << name;
  }
  for (const json& tool : listed) EXPECT_EQ(tool["annotations"]["readOnlyHint"], true) << tool["name"];
  EXPECT_TRUE(names.contains("alerts_get-alerts"));
}

TEST_F(ToolsTest, ACursorItDidNotHandOutIsRefused) {
  Tools t = tools(ToolMode::kOperations);
  for (const char* cursor : {R"("0")", R"("100000")", R"("x")", R"("-1")", "7"}) {
    auto page = t.List(*base::ParseJson(std::string(R"({"cursor":)") + cursor + "}"));
    ASSERT_FALSE(page) << cursor;
    EXPECT_EQ(page.error().code, ErrorCode::kInvalidParams) << cursor;
  }
}

TEST_F(ToolsTest, SearchAndShowReturnTheCatalogsRecords) {
  Tools t = tools(ToolMode::kCatalog);
  const json found = call(t, R"({"name":"search","arguments":{"query":"get alerts","limit":2}})");
  ASSERT_FALSE(found.contains("isError")) << found;
  const json results = *base::ParseJson(text(found));
  ASSERT_EQ(results.size(), 2u) << results;
  EXPECT_EQ(results[0]["command"]["path"], (json{"alerts", "get-alerts"}));
  EXPECT_EQ(runs_.back(), (std::vector<std::string>{"search", "--json", "-o=json", "--limit=2", "--", "get alerts"}));

  const json shown = call(t, R"({"name":"show","arguments":{"path":"alerts  get-alerts"}})");
  ASSERT_FALSE(shown.contains("isError")) << shown;
  EXPECT_EQ((*base::ParseJson(text(shown)))["http"]["path_template"], "/api/v1/alerts");

  // Words after "--" are never flags.
  const json hidden = call(t, R"({"name":"show","arguments":{"path":"--include-hidden alerts"}})");
  EXPECT_EQ(hidden["isError"], true);
  EXPECT_EQ((*base::ParseJson(text(hidden)))["error"]["message"],
            "generated command not found: --include-hidden alerts");
}

TEST_F(ToolsTest, CallRunsAnOperationInProcess) {
  Tools t = tools(ToolMode::kCatalog);
  const json result = call(t, R"({"name":"call","arguments":{"path":"channels get-channel-by-id","args":{"id":"7"}}})");
  ASSERT_FALSE(result.contains("isError")) << result;
  EXPECT_EQ(text(result), R"({"data":{"id":7}})");
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/api/v1/channels/7");
  EXPECT_EQ(server_.Requests()[0].Header("Authorization"), "Bearer tools-token");

  Tools by_operation = tools(ToolMode::kOperations);
  const json same = call(by_operation, R"({"name":"channels_get-channel-by-id","arguments":{"id":"8"}})");
  EXPECT_EQ(text(same), R"({"data":{"id":8}})");
}

TEST_F(ToolsTest, RefusalsComeBackAsErrorResults) {
  struct Case {
    ToolMode mode;
    const char* params;
    const char* envelope;
  };
  const std::vector<Case> cases = {
      {ToolMode::kCatalog, R"({"name":"call","arguments":{"path":"channels create-channel","body":{}}})",
       R"({"error":{"code":"not_allowed","message":"operation \"channels create-channel\" changes data (POST); the server runs only GET and HEAD operations unless started with --allow-write"}})"},
      {ToolMode::kOperations, R"({"name":"channels_create-channel","arguments":{}})",
       R"({"error":{"code":"not_allowed","message":"operation \"channels create-channel\" changes data (POST); the server runs only GET and HEAD operations unless started with --allow-write"}})"},
      {ToolMode::kCatalog, R"({"name":"call","arguments":{"path":"alerts nothing"}})",
       R"({"error":{"code":"invalid_argument","message":"argument path: no operation \"alerts nothing\"; search finds the path for an intent"}})"},
      {ToolMode::kCatalog, R"({"name":"call","arguments":{"path":"alerts get-alerts","colour":1}})",
       R"({"error":{"code":"invalid_argument","message":"argument colour: not taken by this tool; it takes path, args, body, all, wait, dry_run"}})"},
      {ToolMode::kCatalog, R"({"name":"call","arguments":{"path":"alerts get-alerts","all":"yes"}})",
       R"({"error":{"code":"invalid_argument","message":"argument all: expected a boolean"}})"},
      {ToolMode::kCatalog, R"({"name":"search","arguments":{"query":" "}})",
       R"({"error":{"code":"invalid_argument","message":"argument query is empty"}})"},
      {ToolMode::kCatalog, R"({"name":"search","arguments":{"query":"x","limit":0}})",
       R"({"error":{"code":"invalid_argument","message":"argument limit: expected a whole number of 1 or more"}})"},
      {ToolMode::kOperations, R"({"name":"channels_get-channel-by-id","arguments":{"id":7}})",
       R"({"error":{"code":"invalid_argument","message":"argument id: expected a string, got a number"}})"},
  };
  for (const Case& c : cases) {
    Tools t = tools(c.mode);
    const json result = call(t, c.params);
    EXPECT_EQ(result["isError"], true) << c.params;
    EXPECT_EQ(text(result), c.envelope) << c.params;
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(ToolsTest, UnknownToolsAndBadParamsAreProtocolErrors) {
  Tools t = tools(ToolMode::kOperations);
  struct Case {
    const char* params;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"name":"show","arguments":{}})", "unknown tool: show"},
           {R"({"arguments":{}})", "tools/call needs the tool's \"name\""},
           {R"({"name":"search","arguments":[]})", "\"arguments\" must be an object"},
       }) {
    auto result = t.Call(*base::ParseJson(c.params));
    ASSERT_FALSE(result) << c.params;
    EXPECT_EQ(result.error().code, ErrorCode::kInvalidParams);
    EXPECT_EQ(result.error().message, c.message);
  }
}

}  // namespace
}  // namespace quarn::mcp
