#include "runtime/command_builder.h"

#include <gtest/gtest.h>

#include "../cli/harness.h"

namespace quarn::runtime {
namespace {

operation::ParamSpec param(std::string name, std::string in, std::string type = "string", bool required = false,
                std::string def = "") {
  operation::ParamSpec p;
  p.flag = name;
  p.name = std::move(name);
  p.in = operation::ParseParamLocation(in);
  p.value_type = std::move(type);
  p.help = p.name + " help";
  p.required = required;
  p.default_ = std::move(def);
  return p;
}

operation::CommandSpec spec(std::string group, std::string use, std::string method = "GET") {
  operation::CommandSpec s;
  s.group = std::move(group);
  s.use = std::move(use);
  s.short_ = "Do " + s.use;
  s.method = std::move(method);
  s.path_tpl = "/x";
  return s;
}

std::vector<std::string> flagNames(const cli::Command& c) {
  std::vector<std::string> names;
  for (const auto& f : c.Flags().Flags()) names.push_back(f->name);
  return names;
}

TEST(BuildFlat, GroupsAndLeavesWithHelp) {
  cli::Command root("app", "");
  std::vector<operation::CommandSpec> table = {spec("Alerts", "get-alerts"), spec("Alerts", "ack-alert", "POST"),
                                    spec("users", "list-users")};
  ASSERT_TRUE(BuildFlat(root, "mod", table));
  ASSERT_EQ(root.Commands().size(), 2u);
  const cli::Command& alerts = *root.Commands()[0];
  EXPECT_EQ(alerts.Name(), "alerts");
  EXPECT_EQ(alerts.short_, "Alerts operations");
  EXPECT_EQ(alerts.group_id, "modules");
  EXPECT_FALSE(alerts.Runnable());
  ASSERT_EQ(alerts.Commands().size(), 2u);
  EXPECT_EQ(flagNames(*alerts.Commands()[0]), (std::vector<std::string>{"dry-run"}));
  EXPECT_EQ(flagNames(*alerts.Commands()[1]), (std::vector<std::string>{"wait", "dry-run"}));
}

TEST(BuildFlat, Conflicts) {
  {
    cli::Command root("app", "");
    EXPECT_EQ(BuildFlat(root, "m", {spec("Alerts", "a"), spec("alerts", "b")}).error().Message(),
              "flat mount command \"alerts\" conflicts with another generated command");
    EXPECT_TRUE(root.Commands().empty());
  }
  {
    cli::Command root("app", "");
    root.AddCommand(std::make_unique<cli::Command>("auth", "Auth"));
    EXPECT_EQ(BuildFlat(root, "m", {spec("auth", "a")}).error().Message(),
              "flat mount command \"auth\" conflicts with existing root command");
    EXPECT_EQ(root.Commands().size(), 1u);
  }
}

TEST(BuildCmd, ControlFlagsByShape) {
  operation::CommandSpec s = spec("g", "op", "POST");
  s.request_body = operation::RequestBody{true, "application/json"};
  s.output.pagination = operation::PaginationHint{"offset", "offset", "", "limit"};
  s.params = {param("file", "query"), param("quarn-file", "query"), param("all", "query", "bool")};
  auto cmd = buildCmd(s);
  EXPECT_EQ(flagNames(*cmd), (std::vector<std::string>{"file", "quarn-file", "all", "quarn-file-2", "set", "set-str",
                                                        "quarn-all", "max-pages", "wait", "dry-run"}));
  const cli::Flag* body = cmd->Flags().Lookup("quarn-file-2");
  EXPECT_EQ(body->shorthand, "f");
  EXPECT_EQ(body->usage, "path to JSON body file, or '-' for stdin (use --quarn-file-2, --set, or --set-str)");
  EXPECT_EQ(cmd->Flags().Lookup("set")->usage,
            "set body field with type inference, e.g. --set spec.replicas=3 (repeatable; nested via dots) (use "
            "--quarn-file-2, --set, or --set-str)");
  EXPECT_EQ(cmd->Flags().Lookup("max-pages")->usage, "maximum pages to fetch with --quarn-all");
  EXPECT_EQ(cmd->Flags().Lookup("max-pages")->default_value, "100");
  EXPECT_EQ(cmd->Control().file_flag, "quarn-file-2");

  operation::CommandSpec plain = spec("g", "list");
  plain.output.pagination = operation::PaginationHint{"cursor"};
  EXPECT_EQ(flagNames(*buildCmd(plain)), (std::vector<std::string>{"all", "max-pages", "dry-run"}));
}

TEST(BuildCmd, DefaultsPerTypeAndRequiredMarks) {
  operation::CommandSpec s = spec("g", "op");
  s.params = {param("id", "path"),
              param("slug", "path", "string", false, "main"),
              param("limit", "query", "int64", false, "abc"),
              param("huge", "query", "int64", false, "99999999999999999999"),
              param("ratio", "query", "float64", false, "1e999"),
              param("on", "query", "bool", false, "true"),
              param("off", "query", "bool", false, "True"),
              param("q", "query", "string", true),
              param("tags", "query", "[]string"),
              param("v", "variable", "string", true),
              param("cookie", "cookie", "")};
  s.params[1].help = "slug help";
  auto cmd = buildCmd(s);
  auto def = [&](const char* n) { return cmd->Flags().Lookup(n)->default_value; };
  EXPECT_EQ(def("limit"), "0");
  EXPECT_EQ(def("huge"), "9223372036854775807");
  EXPECT_EQ(def("ratio"), "inf");
  EXPECT_EQ(def("on"), "true");
  EXPECT_EQ(def("off"), "false");
  EXPECT_EQ(def("slug"), "main");
  EXPECT_EQ(cmd->Flags().Lookup("tags")->value->Type(), "strings");
  EXPECT_EQ(cmd->Flags().Lookup("cookie")->value->Type(), "string");
  EXPECT_TRUE(cmd->Flags().Lookup("id")->required);
  EXPECT_FALSE(cmd->Flags().Lookup("slug")->required);
  EXPECT_TRUE(cmd->Flags().Lookup("q")->required);
  EXPECT_TRUE(cmd->Flags().Lookup("v")->required);  // no body: checked by the framework

  s.request_body = operation::RequestBody{false, "application/json"};
  EXPECT_FALSE(buildCmd(s)->Flags().Lookup("v")->required);  // with a body: checked against it
}

TEST(BuildCmd, RequiredPathFlagReportedByFramework) {
  cli::Command root("app", "");
  operation::CommandSpec s = spec("g", "get");
  s.params = {param("id", "path"), param("org", "path")};
  const std::vector<operation::CommandSpec> table = {s};
  ASSERT_TRUE(BuildFlat(root, "m", table));
  auto r = cli::harness::Exec(root, {"g", "get"});
  EXPECT_EQ(r.error(), "required flag(s) \"id\", \"org\" not set");
}

TEST(BuildCmd, MarksAndScopes) {
  operation::CommandSpec s = spec("g", "old");
  s.long_ = "Long text";
  s.hidden = true;
  s.deprecated = true;
  s.security = operation::SecurityHint{false, {"VIEWER", "ADMIN"}};
  s.params = {param("x", "query")};
  s.params[0].deprecated = true;
  auto cmd = buildCmd(s);
  EXPECT_TRUE(cmd->hidden);
  EXPECT_EQ(cmd->deprecated, "this command is deprecated");
  EXPECT_EQ(cmd->long_, "Do old\n\nRequired scopes: VIEWER, ADMIN");
  EXPECT_EQ(cmd->Flags().Lookup("x")->deprecated, "this flag is deprecated");
  s.security->scopes.clear();
  EXPECT_EQ(buildCmd(s)->long_, "Long text");
}

}  // namespace
}  // namespace quarn::runtime
