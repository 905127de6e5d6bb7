#include "catalog/catalog_json.h"

#include <gtest/gtest.h>

namespace quarn::catalog {
namespace {

using base::JsonLayout;

CatalogCommand fullEntry() {
  CatalogCommand c;
  c.kind = "operation";
  c.path = {"alerts", "get-alert"};
  c.service = "mod";
  c.group = "Alerts";
  c.use = "get-alert";
  c.aliases = {"ga"};
  c.shortcuts = {{"alert", {{"id", "7"}, {"a", "b"}}}, {"top", {}}};
  c.summary = "Get <one> & only";
  c.description = "Long text";
  c.example = "app alerts get-alert --id 1";
  c.examples = {operation::CommandExample{.summary = "s",
                               .command = "app x",
                               .body_shape = R"({"z":1,"a":[true]})",
                               .output_hints = operation::ExampleOutputHints{.id_path = "id", .list_path = ""},
                               .follow_up_commands = {"app y"}}};
  c.operation_id = "GetAlert";
  c.http = {"GET", "/alerts/{id}", "localhost:1"};
  c.workflow = CatalogWorkflow{"quarn.workflow.v1", "b", {{"a", "GetAlert", {"GET", "/a", ""}}, {"b", "", {}}}};
  c.auth = {true, {"VIEWER", "ADMIN"}};
  c.body = CatalogBody{true, "application/json", R"({"type":"object","properties":{"n":{"type":"string"}}})",
                       R"({"spec":{}})", "spec"};
  c.flags = {{"id", "id", "path", "string", true, "", {}, "", {}, false, "id (path, required)"},
             {"api_key", "api-key", "query", "string", false, "d", {"x", "y"}, "password",
              {"flag", "env", "file", "stdin"}, true, ""}};
  c.output = {"data", {"id", "name"}, "application/json", CatalogPagination{"cursor", "c", "next", "limit"},
              CatalogStreaming{"sse"}};
  c.hidden = true;
  c.deprecated = true;
  c.notes = {"n1"};
  c.prerequisites = {"p1"};
  c.known_errors = {{404, "missing"}, {0, "other"}};
  return c;
}

TEST(CatalogCommandJson, RoundTripsEveryMember) {
  const CatalogCommand c = fullEntry();
  const std::string text = CatalogCommandJson(c, JsonLayout::kCompact);
  auto back = CatalogCommandFromJson(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(CatalogCommandJson(*back, JsonLayout::kCompact), text);
  EXPECT_EQ(back->shortcuts[0].params.at("id"), "7");
  EXPECT_EQ(back->examples[0].body_shape, R"({"z":1,"a":[true]})");
  EXPECT_EQ(back->known_errors[0].status, 404);
  EXPECT_EQ(back->body->schema, c.body->schema);
  // The indented form reads back the same.
  auto indented = CatalogCommandFromJson(CatalogCommandJson(c, JsonLayout::kIndented));
  ASSERT_TRUE(indented);
  EXPECT_EQ(CatalogCommandJson(*indented, JsonLayout::kCompact), text);
}

TEST(CatalogCommandJson, KeyOrderOfAFullEntry) {
  const std::string text = CatalogCommandJson(fullEntry(), JsonLayout::kCompact);
  EXPECT_EQ(text,
            R"j({"kind":"operation","path":["alerts","get-alert"],"service":"mod","group":"Alerts","use":"get-alert",)j"
            R"j("aliases":["ga"],"shortcuts":[{"use":"alert","params":{"a":"b","id":"7"}},{"use":"top"}],)j"
            R"j("summary":"Get \u003cone\u003e \u0026 only","description":"Long text",)j"
            R"j("example":"app alerts get-alert --id 1","examples":[{"summary":"s","command":"app x",)j"
            R"j("body_shape":{"z":1,"a":[true]},"output_hints":{"id_path":"id"},"follow_up_commands":["app y"]}],)j"
            R"j("operation_id":"GetAlert","http":{"method":"GET","path_template":"/alerts/{id}",)j"
            R"j("default_hostname":"localhost:1"},"workflow":{"dsl":"quarn.workflow.v1","output_from":"b",)j"
            R"j("steps":[{"id":"a","operation_id":"GetAlert","http":{"method":"GET","path_template":"/a"}},)j"
            R"j({"id":"b","http":{"method":"","path_template":""}}]},"auth":{"required":true,"scopes":["VIEWER","ADMIN"]},)j"
            R"j("body":{"required":true,"media_type":"application/json",)j"
            R"j("schema":{"type":"object","properties":{"n":{"type":"string"}}},"template":"{\"spec\":{}}",)j"
            R"j("merge_path":"spec"},"flags":[{"name":"id","flag":"id","location":"path","type":"string",)j"
            R"j("required":true,"deprecated":false,"help":"id (path, required)"},{"name":"api_key","flag":"api-key",)j"
            R"j("location":"query","type":"string","required":false,"default":"d","enum":["x","y"],)j"
            R"j("format":"password","input_modes":["flag","env","file","stdin"],"deprecated":true}],)j"
            R"j("output":{"list_path":"data","default_columns":["id","name"],"response_media_type":"application/json",)j"
            R"j("pagination":{"strategy":"cursor","token_param":"c","token_field":"next","limit_param":"limit"},)j"
            R"j("streaming":{"strategy":"sse"}},"hidden":true,"deprecated":true,"notes":["n1"],)j"
            R"j("prerequisites":["p1"],"known_errors":[{"status":404,"cause":"missing"},{"cause":"other"}]})j");
}

TEST(CatalogCommandJson, EmptyMembersAreLeftOutAndAlwaysKeysStay) {
  CatalogCommand c;
  EXPECT_EQ(CatalogCommandJson(c, JsonLayout::kCompact),
            R"({"kind":"","path":null,"service":"","group":"","use":"","http":{"method":"","path_template":""},)"
            R"("auth":{"required":false},"flags":[],"output":{},"hidden":false,"deprecated":false})");
  c.examples = {operation::CommandExample{.body_shape = "not json"}};
  c.body = CatalogBody{};
  EXPECT_NE(CatalogCommandJson(c, JsonLayout::kCompact).find(R"("examples":[{}],)"), std::string::npos);
  EXPECT_NE(CatalogCommandJson(c, JsonLayout::kCompact).find(R"("body":{"required":false},)"), std::string::npos);
}

TEST(CatalogJson, RootRecordAndEmptyCatalog) {
  Catalog catalog;
  catalog.cli.name = "app";
  catalog.output.default_format = "table";
  EXPECT_EQ(CatalogJson(catalog, JsonLayout::kIndented),
            "{\n  \"catalog_schema_version\": 11,\n  \"cli\": {\n    \"name\": \"app\"\n  },\n"
            "  \"output\": {\n    \"default_format\": \"table\",\n    \"formats\": []\n  },\n  \"commands\": []\n}");
  catalog.output.filter_flag = "jq";
  EXPECT_NE(CatalogJson(catalog, JsonLayout::kCompact)
                .find(R"("output":{"default_format":"table","formats":[],"filter_flag":"jq"})"),
            std::string::npos);
}

TEST(CatalogCommandFromJson, LenientAboutUnknownKeysAndNull) {
  auto c = CatalogCommandFromJson(
      R"({"kind":"operation","path":null,"extra":{"deep":[1,2,{"x":"\u00e9"}]},"use":"u","aliases":null,)"
      R"("body":null,"output":{"pagination":null,"streaming":{"strategy":"s","more":1}},"flags":[null],)"
      R"("summary":"\ud83d\ude00 \ud800 \u00e9\n","http":{"method":"GET"}})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, "operation");
  EXPECT_TRUE(c->path.empty());
  EXPECT_EQ(c->use, "u");
  EXPECT_FALSE(c->body);
  EXPECT_FALSE(c->output.pagination);
  EXPECT_EQ(c->output.streaming->strategy, "s");
  ASSERT_EQ(c->flags.size(), 1u);
  EXPECT_EQ(c->summary, "\U0001F600 \uFFFD \u00e9\n");
  EXPECT_EQ(c->http.method, "GET");
}

TEST(CatalogCommandFromJson, RejectsWhatDoesNotDecode) {
  const char* cases[] = {
      "",
      "null",
      "[]",
      "{",
      R"({"kind":1})",
      R"({"hidden":"yes"})",
      R"({"path":"a"})",
      R"({"path":[1]})",
      R"({"known_errors":[{"status":404.5}]})",
      R"({"known_errors":[{"status":"404"}]})",
      R"({"body":{"schema":"text"}})",
      R"({"flags":[1]})",
      R"({"kind":"a"} trailing)",
      R"({"kind":"bad \x escape"})",
      "{\"kind\":\"raw\ncontrol\"}",
  };
  for (const char* text : cases) EXPECT_FALSE(CatalogCommandFromJson(text)) << text;
}

}  // namespace
}  // namespace quarn::catalog
