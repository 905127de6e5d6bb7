// `commands`, `commands show` and `commands schema` on the real table and on small ones.
#include "quarn/catalog_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalog/catalog_capabilities.h"
#include "quarn/run.h"
#include "runtime/command_builder.h"
#include "support/run_app.h"

namespace quarn {
namespace {

using testing::AppResult;
using testing::RunApp;
using nlohmann::json;

// The program with a module of our own instead of the platform's.
AppResult runWith(const std::vector<operation::CommandSpec>& table, std::vector<std::string> args) {
  std::ostringstream out, err;
  RunOptions o;
  o.manifest = kEmbeddedManifest;
  o.mount = [&](cli::Command& root) { return runtime::BuildFlat(root, "mod", table); };
  o.args = std::move(args);
  o.out = &out;
  o.err = &err;
  const int code = Run(o);
  return {code, out.str(), err.str()};
}

operation::CommandSpec spec(std::string group, std::string use) {
  operation::CommandSpec s;
  s.group = std::move(group);
  s.use = std::move(use);
  s.method = "GET";
  s.path_tpl = "/" + s.use;
  return s;
}

TEST(CommandsCommand, SummaryBlocksOfTheWholeTable) {
  auto r = RunApp({"commands"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("alerts get-alerts\n  Get alerts\n  GET /api/v1/alerts\n\n"
                                "authdomains create-auth-domain\n  Create auth domain\n  POST /api/v1/domains\n\n"))
      << r.out.substr(0, 200);
  EXPECT_TRUE(r.out.ends_with("  PUT /api/v2/vortan/profiles\n"));
  std::size_t blocks = 1, pos = 0;
  while ((pos = r.out.find("\n\n", pos)) != std::string::npos) ++blocks, pos += 2;
  EXPECT_EQ(blocks, 213u);
  EXPECT_EQ(r.err, "");
}

TEST(CommandsCommand, JsonCatalogOfTheWholeTable) {
  auto r = RunApp({"commands", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(r.out.ends_with("}\n"));
  const json c = json::parse(r.out);
  EXPECT_EQ(c["catalog_schema_version"], 11);
  EXPECT_EQ(c["cli"], json::parse(R"({"name":"telvio","version":"dev","capabilities":["mcp.server","skill.bundle"]})"));
  EXPECT_EQ(c["output"],
            json::parse(R"({"default_format":"table","formats":["table","json","yaml","raw"],"filter_flag":"jq"})"));
  ASSERT_EQ(c["commands"].size(), 213u);
  std::vector<std::string> previous;
  int bodies = 0, schemas = 0;
  for (const json& e : c["commands"]) {
    EXPECT_EQ(e["kind"], "operation");
    EXPECT_EQ(e["service"], "telvio");
    ASSERT_EQ(e["path"].size(), 2u);
    EXPECT_EQ(e["hidden"], false);
    EXPECT_EQ(e["deprecated"], false);
    EXPECT_TRUE(e["flags"].is_array());
    const auto path = e["path"].get<std::vector<std::string>>();
    EXPECT_LT(previous, path);
    previous = path;
    bodies += e.contains("body");
    schemas += e.contains("body") && e["body"].contains("schema");
  }
  EXPECT_EQ(bodies, 92);
  EXPECT_EQ(schemas, 92);
  EXPECT_EQ(RunApp({"commands", "--json", "--include-hidden"}).out, r.out);

  const json& first = c["commands"][0];
  EXPECT_EQ(first["path"], json::parse(R"(["alerts","get-alerts"])"));
  EXPECT_EQ(first["flags"], json::array());
  EXPECT_FALSE(first.contains("body"));
  // Key order as the records declare it.
  EXPECT_NE(r.out.find("      \"kind\": \"operation\",\n      \"path\": [\n        \"alerts\",\n        \"get-alerts\"\n"
                       "      ],\n      \"service\": \"telvio\",\n      \"group\": \"alerts\",\n"
                       "      \"use\": \"get-alerts\",\n      \"summary\": \"Get alerts\",\n"
                       "      \"operation_id\": \"GetAlerts\",\n      \"http\": {\n"),
            std::string::npos);
}

TEST(CommandsShow, OneEntry) {
  auto r = RunApp({"commands", "show", "alerts", "get-alerts"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "alerts get-alerts\n  Get alerts\n  GET /api/v1/alerts\n");

  r = RunApp({"commands", "show", "authdomains", "delete-auth-domain"});
  EXPECT_EQ(r.out,
            "authdomains delete-auth-domain\n  Delete auth domain\n  DELETE /api/v1/domains/{id}\n\n"
            "Flags:\n  --id string required  id (path, required)\n");

  r = RunApp({"commands", "show", "alerts", "get-alerts", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const json e = json::parse(r.out);
  EXPECT_EQ(e["path"], json::parse(R"(["alerts","get-alerts"])"));
  EXPECT_EQ(e["auth"], json::parse(R"({"required":true,"scopes":["VIEWER"]})"));
  EXPECT_TRUE(r.out.starts_with("{\n  \"kind\": \"operation\",\n  \"path\": [\n    \"alerts\",\n"));
}

TEST(CommandsShow, Failures) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"commands", "show", "alerts"}, "Error: generated command not found: alerts\n"},
      {{"commands", "show", "alerts", "no-such-command"},
       "Error: generated command not found: alerts no-such-command\n"},
      {{"commands", "show", "commands"}, "Error: generated command not found: commands\n"},
      {{"commands", "show"}, "Error: requires at least 1 arg(s), only received 0\n"},
  };
  for (const Case& c : cases) {
    auto r = RunApp(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CommandsSchema, TextAndJson) {
  auto r = RunApp({"commands", "schema"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "catalog schema 11\n");
  r = RunApp({"commands", "schema", "--json"});
  EXPECT_EQ(r.out, "{\n  \"catalog_schema_version\": 11\n}\n");
}

TEST(CommandsCommand, ExtraWordsAreIgnored) {
  EXPECT_EQ(RunApp({"commands", "extra", "--json"}).out, RunApp({"commands", "--json"}).out);
}

TEST(CommandsCommand, FlagsAndHelp) {
  for (const char* path : {"commands", "show", "schema"}) {
    std::vector<std::string> args = {"commands"};
    if (std::string(path) != "commands") args.push_back(path);
    args.push_back("--help");
    auto r = RunApp(args);
    EXPECT_NE(r.out.find("--json"), std::string::npos) << path;
    EXPECT_EQ(r.out.find("--include-hidden") != std::string::npos, std::string(path) != "schema") << path;
  }
}

TEST(CommandsCommand, SmallModuleWithHiddenAliasesAndShortcuts) {
  std::vector<operation::CommandSpec> table = {spec("Zeta", "b-op"), spec("alerts", "get-alerts"),
                                             spec("alerts", "secret-op")};
  table[0].aliases = {"bee"};
  table[0].short_ = "Compare a < b & c";
  table[1].shortcuts = {{"ga", {}}};
  table[2].hidden = true;
  table[2].params = {{.name = "id", .flag = "id", .in = operation::ParamLocation::kPath, .value_type = "string"}};

  auto r = runWith(table, {"commands"});
  EXPECT_EQ(r.out, "alerts get-alerts\n  GET /get-alerts\n\nzeta b-op\n  Compare a < b & c\n  GET /b-op\n");
  r = runWith(table, {"commands", "--json"});
  EXPECT_NE(r.out.find("\"summary\": \"Compare a \\u003c b \\u0026 c\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("secret-op"), std::string::npos);
  EXPECT_NE(runWith(table, {"commands", "--json", "--include-hidden"}).out.find("secret-op"), std::string::npos);

  EXPECT_EQ(runWith(table, {"commands", "show", "zeta", "bee"}).out, "zeta b-op\n  Compare a < b & c\n  GET /b-op\n");
  EXPECT_EQ(runWith(table, {"commands", "show", "ga"}).out, "alerts get-alerts\n  GET /get-alerts\n");
  EXPECT_EQ(runWith(table, {"commands", "show", "alerts", "secret-op"}).err,
            "Error: generated command not found: alerts secret-op\n");
  EXPECT_EQ(runWith(table, {"commands", "show", "alerts", "secret-op", "--include-hidden"}).out,
            "alerts secret-op\n  GET /secret-op\n\nFlags:\n  --id string  \n");
  const json cli = json::parse(runWith(table, {"commands", "--json"}).out)["cli"];
  // Every program serves MCP; only the platform's mount adds the skill.
  EXPECT_EQ(cli["capabilities"], json::array({"mcp.server"}));
}

}  // namespace
}  // namespace quarn
