// `telvio mcp serve` as a process, driven by a scripted client over pipes against a local
// stand-in of the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "base/json.h"
#include "mcp_client.h"
#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

json parse(const std::string& text) {
  auto value = base::ParseJson(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json();
}

// The text content of a tool result, read as JSON.
json content(const json& result) {
  EXPECT_TRUE(result.is_object() && result["content"].size() == 1) << result;
  if (!result.is_object() || result["content"].empty()) return nullptr;
  EXPECT_EQ(result["content"][0]["type"], "text");
  return parse(result["content"][0]["text"].get<std::string>());
}

class McpServe : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json_answer = &LoggedInPlatform::Json;
    auto& r = server_.Routes();
    r.Get(R"(/api/v1/channels/(\d+))", [json_answer](const httplib::Request& req, httplib::Response& res) {
      if (req.matches[1] == "404") return json_answer(res, 404, R"({"error":"no such channel"})");
      json_answer(res, 200, R"({"data":{"id":)" + std::string(req.matches[1]) + R"(,"name":"ops"}})");
    });
    r.Post("/api/v1/channels",
           [json_answer](const httplib::Request& req, httplib::Response& res) { json_answer(res, 201, req.body); });
    r.Get("/api/v2/gateway/ingestion_keys", [json_answer](const httplib::Request& req, httplib::Response& res) {
      const std::string page = req.has_param("page") ? req.get_param_value("page") : "1";
      json_answer(res, 200,
                  std::string(R"({"status":"success","data":{"keys":)") +
                      (page == "1"   ? R"([{"id":1},{"id":2}])"
                       : page == "2" ? R"([{"id":9007199254740993},{"id":123456789012345678901234567890}])"
                                     : "[]") +
                      "}}");
    });
    StartLoggedIn();
    config_.emplace("TELVIO_CONFIG_DIR", dir_.Path());
    host_env_.emplace("TELVIO_HOST", host_);
  }

  // A server with `flags` after `mcp serve`, initialized.
  std::unique_ptr<McpClient> serve(std::vector<std::string> flags = {}) {
    std::vector<std::string> argv = {TelvioBinary(), "mcp", "serve"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    auto client = std::make_unique<McpClient>(argv);
    const json init = client->Initialize();
    EXPECT_EQ(init["serverInfo"]["name"], "telvio") << init;
    return client;
  }

  // Every tool of every page, and how many pages there were.
  static std::pair<std::vector<json>, int> listTools(McpClient& client) {
    std::vector<json> tools;
    json params = json::object();
    for (int pages = 1;; ++pages) {
      const json page = client.Request("tools/list", params)["result"];
      for (const json& tool : page["tools"]) tools.push_back(tool);
      if (!page.contains("nextCursor")) return {tools, pages};
      params["cursor"] = page["nextCursor"];
    }
  }

  static std::vector<std::string> names(const std::vector<json>& tools) {
    std::vector<std::string> out;
    for (const json& tool : tools) out.push_back(tool["name"]);
    return out;
  }

  // The session ended cleanly, and its standard output held nothing but the answers read.
  static ProcessResult finish(McpClient& client) {
    ProcessResult r = client.Finish();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return r;
  }

  std::optional<ScopedEnv> config_;
  std::optional<ScopedEnv> host_env_;
};

TEST_F(McpServe, InitializeNegotiatesTheProtocolVersion) {
  const std::pair<const char*, const char*> cases[] = {
      {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"}, {"2024-11-05", "2024-11-05"},
      {"2025-11-25", "2025-11-25"}, {"1999-01-01", "2025-11-25"},
  };
  for (const auto& [asked, answered] : cases) {
    McpClient client({TelvioBinary(), "mcp", "serve"});
    const json init = client.Initialize(asked);
    EXPECT_EQ(init["protocolVersion"], answered) << asked;
    EXPECT_EQ(init["capabilities"], parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(init["serverInfo"]["name"], "telvio");
    EXPECT_TRUE(init["serverInfo"]["version"].is_string());
    EXPECT_EQ(client.Request("ping")["result"], json::object());
    finish(client);
  }
}

TEST_F(McpServe, ListsTheCatalogToolsByDefault) {
  auto client = serve();
  const auto [tools, pages] = listTools(*client);
  EXPECT_EQ(names(tools), (std::vector<std::string>{"search", "show", "call"}));
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(tools[2]["inputSchema"]["required"], json{"path"});
  finish(*client);
}

TEST_F(McpServe, ListsReadOnlyOperationsUnlessWritesAreAllowed) {
  auto read_only = serve({"--tools", "operations"});
  const auto [reading, reading_pages] = listTools(*read_only);
  finish(*read_only);
  auto writing = serve({"--tools", "operations", "--allow-write"});
  const auto [all, all_pages] = listTools(*writing);
  finish(*writing);

  const std::vector<std::string> reading_names = names(reading);
  const std::vector<std::string> all_names = names(all);
  EXPECT_EQ(reading_names.front(), "search");
  for (const json& tool : reading) EXPECT_EQ(tool["annotations"]["readOnlyHint"], true) << tool["name"];
  auto has = [](const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  EXPECT_TRUE(has(reading_names, "channels_get-channel-by-id"));
  EXPECT_FALSE(has(reading_names, "channels_create-channel"));
  EXPECT_TRUE(has(all_names, "channels_create-channel"));
  EXPECT_GT(all_names.size(), reading_names.size());
  EXPECT_EQ(reading_pages, 1);
  EXPECT_EQ(all_pages, static_cast<int>((all_names.size() + 99) / 100)) << "pages of 100";
  EXPECT_GT(all_pages, 1);

  const json get =
      *std::find_if(all.begin(), all.end(), [](const json& t) { return t["name"] == "channels_get-channel-by-id"; });
  EXPECT_EQ(get["inputSchema"]["properties"]["id"]["type"], "string");
  EXPECT_EQ(get["inputSchema"]["required"], json{"id"});
  EXPECT_NE(get["description"].get<std::string>().find("GET /api/v1/channels/{id}"), std::string::npos);
  const json create =
      *std::find_if(all.begin(), all.end(), [](const json& t) { return t["name"] == "channels_create-channel"; });
  EXPECT_EQ(create["inputSchema"]["properties"]["body"]["type"], "object") << create;
  EXPECT_EQ(create["annotations"]["readOnlyHint"], false);
}

TEST_F(McpServe, ACallWithAPathParameterRunsTheOperation) {
  auto client = serve();
  const json result = client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "7"}}}});
  EXPECT_FALSE(result.contains("isError")) << result;
  EXPECT_EQ(content(result), parse(R"({"data":{"id":7,"name":"ops"}})"));
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].target, "/api/v1/channels/7");
  EXPECT_EQ(server_.Requests()[0].Header("Authorization"), std::string("Bearer ") + kPlatformToken);
  finish(*client);
}

TEST_F(McpServe, AllMergesEveryPage) {
  auto client = serve({"--tools", "operations"});
  const json result = client->Call("gateway_get-ingestion-keys", {{"per_page", 2}, {"all", true}});
  EXPECT_FALSE(result.contains("isError")) << result;
  EXPECT_EQ(result["content"][0]["text"],
            R"({"data":{"keys":[{"id":1},{"id":2},{"id":9007199254740993},{"id":123456789012345678901234567890}]}})");
  EXPECT_EQ(server_.RequestCount(), 3u);
  finish(*client);
}

TEST_F(McpServe, AWriteIsRefusedUnlessAllowed) {
  const json args = {{"path", "channels create-channel"}, {"body", {{"name", "ops"}, {"id", 9007199254740993}}}};
  auto read_only = serve();
  const json refused = read_only->Call("call", args);
  EXPECT_EQ(refused["isError"], true);
  EXPECT_EQ(content(refused)["error"]["code"], "not_allowed");
  finish(*read_only);
  EXPECT_EQ(server_.RequestCount(), 0u);

  auto writing = serve({"--allow-write"});
  const json created = writing->Call("call", args);
  EXPECT_FALSE(created.contains("isError")) << created;
  EXPECT_EQ(content(created), parse(R"({"id":9007199254740993,"name":"ops"})"));
  ASSERT_EQ(server_.RequestCount(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "POST");
  EXPECT_EQ(server_.Requests()[0].body, R"({"id":9007199254740993,"name":"ops"})");
  finish(*writing);
}

TEST_F(McpServe, ADryRunSendsNothing) {
  auto client = serve({"--allow-write"});
  const json get =
      client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "7"}}}, {"dry_run", true}});
  EXPECT_EQ(content(get)["method"], "GET");
  EXPECT_EQ(content(get)["url"], host_ + "/api/v1/channels/7");
  const json post =
      client->Call("call", {{"path", "channels create-channel"}, {"body", {{"name", "x"}}}, {"dry_run", true}});
  EXPECT_EQ(content(post)["body"], parse(R"({"name":"x"})"));
  EXPECT_EQ(content(post)["headers"]["Authorization"], "***");
  EXPECT_EQ(server_.RequestCount(), 0u);
  finish(*client);
}

TEST_F(McpServe, FailuresAreErrorResultsAndTheSessionGoesOn) {
  auto client = serve();
  const json http = client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "404"}}}});
  EXPECT_EQ(http["isError"], true);
  const json envelope = content(http);
  EXPECT_EQ(envelope["error"]["code"], "api_error");
  EXPECT_EQ(envelope["error"]["message"],
            "GET " + host_ + "/api/v1/channels/404: HTTP 404: {\"error\":\"no such channel\"}");
  const json invalid = client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"ids", "1"}}}});
  EXPECT_EQ(invalid["isError"], true);
  EXPECT_EQ(content(invalid)["error"]["message"],
            "argument ids: operation \"channels get-channel-by-id\" has no such flag; its flags are id");
  EXPECT_EQ(client->Request("ping")["result"], json::object());
  finish(*client);
}

TEST_F(McpServe, NotLoggedInIsAnErrorResult) {
  TempDir empty;
  ScopedEnv config("TELVIO_CONFIG_DIR", empty.Path());
  auto client = serve();
  const json result = client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "7"}}}});
  EXPECT_EQ(result["isError"], true);
  // The program's own classification: a host without a stored credential is a general error.
  EXPECT_EQ(
      content(result),
      json({{"error",
             {{"code", "general"},
              {"message", "not authenticated to " + host_ + " (run: telvio auth login --hostname " + host_ + ")"}}}}));
  EXPECT_EQ(server_.RequestCount(), 0u);
  finish(*client);
}

TEST_F(McpServe, MalformedJsonAndUnknownMethodsAreProtocolErrors) {
  auto client = serve();
  client->Send("{\"jsonrpc\":\"2.0\",\"id\":1,");
  EXPECT_EQ(
      parse(*client->ReadLine()),
      parse(
          R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error: the line is not one JSON value"}})"));
  const json unknown = client->Request("prompts/list");
  EXPECT_EQ(unknown["error"]["code"], -32601);
  EXPECT_EQ(unknown["error"]["message"], "method not found: prompts/list");
  const json no_tool = client->Request("tools/call", {{"name", "nope"}});
  EXPECT_EQ(no_tool["error"]["code"], -32602);
  EXPECT_EQ(client->Request("ping")["result"], json::object());
  finish(*client);
}

TEST_F(McpServe, StandardOutputCarriesOnlyProtocolMessages) {
  // The host pinned on the command line wins over the environment's, and the trace goes to
  // standard error with the credential masked.
  ScopedEnv elsewhere("TELVIO_HOST", "http://127.0.0.1:" + std::to_string(UnusedPort()));
  auto client = serve({"--hostname", host_, "--debug"});
  const json result = client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "7"}}}});
  EXPECT_FALSE(result.contains("isError")) << result;
  client->Call("search", {{"query", "list channels"}});
  client->Call("show", {{"path", "channels get-channel-by-id"}});
  client->Call("call", {{"path", "channels get-channel-by-id"}, {"args", {{"id", "404"}}}});
  const ProcessResult r = finish(*client);
  EXPECT_NE(r.err.find("> GET " + host_ + "/api/v1/channels/7\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("> Authorization: ***\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(kPlatformToken), std::string::npos) << r.err;
}

TEST_F(McpServe, MountedUnderAdditionalCommandsAndInTheCatalog) {
  const ProcessResult help = run({"--help"});
  const std::size_t additional = help.out.find("Additional Commands:");
  ASSERT_NE(additional, std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\n  mcp ", additional), std::string::npos) << help.out;
  const json catalog = parse(run({"commands", "--json"}).out);
  const json& capabilities = catalog["cli"]["capabilities"];
  EXPECT_NE(std::find(capabilities.begin(), capabilities.end(), "mcp.server"), capabilities.end()) << capabilities;
  const ProcessResult bad = run({"mcp", "serve", "--tools", "everything"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "Error: invalid value \"everything\" for --tools: expected catalog or operations\n");
}

}  // namespace
}  // namespace quarn::testing
