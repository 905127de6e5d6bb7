#include "catalog/catalog_entry.h"

#include <gtest/gtest.h>

#include "catalog/catalog_json.h"

namespace quarn::catalog {
namespace {

int schema_calls = 0;

const operation::SchemaSpec* countedSchema() {
  ++schema_calls;
  static const operation::SchemaSpec shape = [] {
    operation::SchemaSpec s;
    s.type = "object";
    s.required = {"name"};
    s.properties["name"].type = "string";
    auto items = std::make_shared<operation::SchemaSpec>();
    items->ref = "Tag";
    s.properties["tags"].type = "array";
    s.properties["tags"].items = items;
    return s;
  }();
  return &shape;
}

operation::ParamSpec param(std::string name, std::string type, std::string format = "") {
  operation::ParamSpec p;
  p.flag = name;
  p.name = std::move(name);
  p.in = operation::ParamLocation::kQuery;
  p.value_type = std::move(type);
  p.format = std::move(format);
  return p;
}

operation::CommandSpec bare() {
  operation::CommandSpec s;
  s.group = "Alerts";
  s.use = "list-alerts";
  s.method = "GET";
  s.path_tpl = "/alerts";
  return s;
}

std::string compact(const CatalogCommand& c) { return CatalogCommandJson(c, base::JsonLayout::kCompact); }

TEST(CatalogEntry, BareRecordKeepsOnlyTheAlwaysKeys) {
  const CatalogCommand c = catalogCommand("mod", bare());
  EXPECT_EQ(compact(c),
            R"({"kind":"operation","path":null,"service":"mod","group":"Alerts","use":"list-alerts",)"
            R"("http":{"method":"GET","path_template":"/alerts"},"auth":{"required":true},"flags":[],)"
            R"("output":{},"hidden":false,"deprecated":false})");
}

TEST(CatalogEntry, AuthFollowsTheSecurityHint) {
  struct Case {
    std::optional<operation::SecurityHint> security;
    std::string auth;
  };
  const Case cases[] = {
      {std::nullopt, R"("auth":{"required":true})"},
      {operation::SecurityHint{false, {}}, R"("auth":{"required":true})"},
      {operation::SecurityHint{false, {"VIEWER", "ADMIN"}}, R"("auth":{"required":true,"scopes":["VIEWER","ADMIN"]})"},
      {operation::SecurityHint{true, {}}, R"("auth":{"required":false})"},
      {operation::SecurityHint{true, {"VIEWER"}}, R"("auth":{"required":false,"scopes":["VIEWER"]})"},
  };
  for (const Case& c : cases) {
    operation::CommandSpec s = bare();
    s.security = c.security;
    EXPECT_NE(compact(catalogCommand("mod", s)).find(c.auth), std::string::npos) << c.auth;
  }
}

TEST(CatalogEntry, InputModesOnlyForSensitiveStrings) {
  struct Case {
    operation::ParamSpec p;
    bool modes;
  };
  const Case cases[] = {
      {param("api_key", "string"), true},
      {param("client-secret", "string"), true},
      {param("token", "string"), true},
      {param("pin", "string", "PASSWORD"), true},
      {param("api_key", "int64"), false},
      {param("name", "string"), false},
      {param("tokens", "[]string"), false},
  };
  for (const Case& c : cases) {
    operation::CommandSpec s = bare();
    s.params = {c.p};
    const CatalogCommand e = catalogCommand("mod", s);
    ASSERT_EQ(e.flags.size(), 1u);
    const std::vector<std::string> want =
        c.modes ? std::vector<std::string>{"flag", "env", "file", "stdin"} : std::vector<std::string>{};
    EXPECT_EQ(e.flags[0].input_modes, want) << c.p.name << " " << c.p.value_type;
  }
}

TEST(CatalogEntry, FlagsCopyTheParametersInOrder) {
  operation::CommandSpec s = bare();
  operation::ParamSpec id = param("org_id", "int64");
  id.flag = "org-id";
  id.in = operation::ParamLocation::kPath;
  id.required = true;
  id.help = "org";
  operation::ParamSpec state = param("state", "string");
  state.enum_ = {"open", "closed"};
  state.default_ = "open";
  state.deprecated = true;
  operation::ParamSpec odd = param("c", "");
  odd.in = operation::ParamLocation::kCookie;
  s.params = {id, state, odd};
  const std::string text = compact(catalogCommand("mod", s));
  EXPECT_NE(text.find(R"("flags":[{"name":"org_id","flag":"org-id","location":"path","type":"int64",)"
                      R"("required":true,"deprecated":false,"help":"org"},{"name":"state","flag":"state",)"
                      R"("location":"query","type":"string","required":false,"default":"open",)"
                      R"("enum":["open","closed"],"deprecated":true},{"name":"c","flag":"c","location":"cookie",)"
                      R"("type":"","required":false,"deprecated":false}])"),
            std::string::npos)
      << text;
}

TEST(CatalogEntry, ExamplesComeFromTheExampleTextWhenNoneAreGiven) {
  operation::CommandSpec s = bare();
  s.example = "app alerts list-alerts";
  CatalogCommand c = catalogCommand("mod", s);
  EXPECT_EQ(c.example, "app alerts list-alerts");
  ASSERT_EQ(c.examples.size(), 1u);
  EXPECT_NE(compact(c).find(R"("example":"app alerts list-alerts","examples":[{"command":"app alerts list-alerts"}])"),
            std::string::npos);

  s.examples = {operation::CommandExample{.summary = "all", .command = "app alerts list-alerts --all"}};
  c = catalogCommand("mod", s);
  ASSERT_EQ(c.examples.size(), 1u);
  EXPECT_EQ(c.examples[0].summary, "all");
}

TEST(CatalogEntry, CopiesTextsHintsAndBody) {
  operation::CommandSpec s = bare();
  s.aliases = {"la"};
  s.shortcuts = {{"alerts-top", {{"limit", "5"}}}};
  s.short_ = "List alerts";
  s.long_ = "Lists every alert";
  s.operation_id = "ListAlerts";
  s.default_hostname = "h:1";
  s.hidden = true;
  s.deprecated = true;
  s.notes = {"n"};
  s.prerequisites = {"p"};
  s.known_errors = {{404, "gone"}};
  s.output = {"data", {"id"}, "application/json", operation::PaginationHint{"offset", "offset", "", "limit"}, operation::StreamingHint{"sse"}};
  s.request_body = operation::RequestBody{true, "application/json", countedSchema, R"({"a":{}})", "a"};
  const CatalogCommand c = catalogCommand("mod", s);
  EXPECT_EQ(c.aliases, s.aliases);
  EXPECT_EQ(c.shortcuts[0].params.at("limit"), "5");
  EXPECT_EQ(c.summary, "List alerts");
  EXPECT_EQ(c.description, "Lists every alert");
  EXPECT_EQ(c.operation_id, "ListAlerts");
  EXPECT_EQ(c.http.default_hostname, "h:1");
  EXPECT_TRUE(c.hidden);
  EXPECT_TRUE(c.deprecated);
  EXPECT_EQ(c.known_errors[0].cause, "gone");
  EXPECT_EQ(c.output.pagination->token_param, "offset");
  EXPECT_EQ(c.output.streaming->strategy, "sse");
  ASSERT_TRUE(c.body);
  EXPECT_TRUE(c.body->required);
  EXPECT_EQ(c.body->template_, R"({"a":{}})");
  EXPECT_EQ(c.body->merge_path, "a");
  EXPECT_EQ(c.body->schema,
            R"({"type":"object","properties":{"name":{"type":"string"},"tags":{"type":"array","items":{"ref":"Tag"}}},)"
            R"("required":["name"]})");
}

TEST(CatalogEntry, BodyWithoutShape) {
  operation::CommandSpec s = bare();
  s.request_body = operation::RequestBody{.media_type = "application/x-www-form-urlencoded"};
  EXPECT_NE(compact(catalogCommand("mod", s)).find(R"("body":{"required":false,"media_type":"application/x-www-form-urlencoded"})"),
            std::string::npos);
}

TEST(AttachCatalogCommand, DerivesOnFirstReadOnly) {
  operation::CommandSpec s = bare();
  s.request_body = operation::RequestBody{.media_type = "application/json", .schema = countedSchema};
  const std::string want = encodeCatalogAnnotation(catalogCommand("mod", s));
  cli::Command cmd("list-alerts", "");
  schema_calls = 0;
  AttachCatalogCommand(cmd, "mod", s);
  EXPECT_TRUE(cmd.HasAnnotation("quarn.catalog.command"));
  EXPECT_EQ(schema_calls, 0);
  auto text = cmd.Annotation("quarn.catalog.command");
  ASSERT_TRUE(text);
  EXPECT_EQ(schema_calls, 1);
  EXPECT_EQ(*text, want);
  EXPECT_TRUE(text->starts_with(R"({"kind":"operation","path":null,"service":"mod",)")) << *text;
  EXPECT_EQ(cmd.Annotation("quarn.catalog.command"), text);
  EXPECT_EQ(schema_calls, 1);
}

TEST(CatalogCommandFromAnnotation, PathComesFromTheCaller) {
  cli::Command cmd("list-alerts", "");
  EXPECT_FALSE(catalogCommandFromAnnotation(nullptr, {"a"}));
  EXPECT_FALSE(catalogCommandFromAnnotation(&cmd, {"a"}));
  cmd.SetAnnotation("quarn.catalog.command", "");
  EXPECT_FALSE(catalogCommandFromAnnotation(&cmd, {"a"}));
  cmd.SetAnnotation("quarn.catalog.command", "{not json");
  EXPECT_FALSE(catalogCommandFromAnnotation(&cmd, {"a"}));

  CatalogCommand e = catalogCommand("mod", bare());
  e.path = {"stale"};
  cmd.SetAnnotation("quarn.catalog.command", encodeCatalogAnnotation(e));
  EXPECT_NE(cmd.Annotation("quarn.catalog.command")->find(R"("path":null)"), std::string::npos);
  auto found = catalogCommandFromAnnotation(&cmd, {"alerts", "list-alerts"});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, (std::vector<std::string>{"alerts", "list-alerts"}));
  EXPECT_EQ(found->use, "list-alerts");
}

}  // namespace
}  // namespace quarn::catalog
