#include "runtime/shortcuts.h"

#include <gtest/gtest.h>

#include "runtime/command_builder.h"
#include "support/result_assert.h"

namespace quarn::runtime {
namespace {

operation::ParamSpec param(std::string name, std::string in, std::string type) {
  operation::ParamSpec p;
  p.flag = name;
  p.name = std::move(name);
  p.in = operation::ParseParamLocation(in);
  p.value_type = std::move(type);
  return p;
}

operation::CommandSpec listAlerts() {
  operation::CommandSpec s;
  s.group = "alerts";
  s.use = "list-alerts";
  s.method = "GET";
  operation::ParamSpec id = param("org_id", "path", "string");
  id.flag = "org-id";
  id.required = true;
  s.params = {id, param("limit", "query", "int64"), param("active", "query", "bool"), param("ratio", "query", "float64"),
              param("tags", "query", "[]string"), param("n", "path", "int64")};
  return s;
}

TEST(Shortcuts, ValidationMessages) {
  struct Case {
    std::string use;
    std::map<std::string, std::string> params;
    std::string error;
  };
  const Case cases[] = {
      {"top", {{"limit", "50"}}, ""},
      {"alerts", {}, "shortcut \"alerts\" conflicts with root command"},
      {"auth", {}, "shortcut \"auth\" conflicts with root command"},
      {"top ", {}, "shortcut for command \"list-alerts\" must be a single command name"},
      {"two words", {}, "shortcut for command \"list-alerts\" must be a single command name"},
      {"", {}, "shortcut for command \"list-alerts\" must be a single command name"},
      {"top", {{"nope", "1"}}, "shortcut \"top\" param \"nope\" does not match command \"list-alerts\""},
      {"top", {{"org_id", "a"}, {"org-id", "b"}}, "shortcut \"top\" sets param \"org_id\" more than once"},
      {"top", {{"active", "yes"}}, "shortcut \"top\" param \"active\": must be true or false"},
      {"top", {{"n", "1"}}, "shortcut \"top\" param \"n\": type int64 is not supported for path params"},
      {"top", {{"ratio", "1.5"}}, "shortcut \"top\" param \"ratio\": type float64 is not supported for query params"},
      {"top", {{"tags", "a"}}, "shortcut \"top\" param \"tags\": repeated params are not supported"},
      {"top", {{"limit", "x"}}, "shortcut \"top\" param \"limit\": \"x\" is not an integer"},
      {"top", {{"limit", "99999999999999999999"}},
       "shortcut \"top\" param \"limit\": \"99999999999999999999\" is out of range"},
  };
  for (const Case& c : cases) {
    operation::CommandSpec s = listAlerts();
    s.shortcuts = {{c.use, c.params}};
    auto st = ValidateShortcuts({&s}, {"auth", "alerts"});
    EXPECT_EQ(testing::ErrorText(st), c.error) << c.use;
  }
}

TEST(Shortcuts, TwoOperationsWithOneNameConflict) {
  operation::CommandSpec a = listAlerts(), b = listAlerts();
  b.use = "other";
  a.shortcuts = {{"top", {}}};
  b.shortcuts = {{"top", {}}};
  EXPECT_EQ(ValidateShortcuts({&a, &b}, {}).error().Message(), "shortcut \"top\" conflicts with another shortcut");
}

TEST(Shortcuts, MountedCommandHasPresetsAsDefaults) {
  operation::CommandSpec s = listAlerts();
  s.aliases = {"la"};
  s.shortcuts = {{"top", {{"limit", "50"}, {"org-id", "o1"}}}};
  const std::vector<operation::CommandSpec> table = {s};
  cli::Command root("app", "");
  ASSERT_TRUE(BuildFlat(root, "m", table));
  auto* top = dynamic_cast<operation::OperationCommand*>(root.FindChild("top"));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->group_id, "modules");
  EXPECT_TRUE(top->aliases.empty());
  EXPECT_TRUE(top->Spec().shortcuts.empty());
  EXPECT_EQ(top->Flags().Lookup("limit")->default_value, "50");
  EXPECT_FALSE(top->Flags().Lookup("org-id")->required);
  EXPECT_EQ(top->Spec().params[0].default_, "o1");
  EXPECT_FALSE(top->Spec().params[0].required);
  // The operation's own command keeps its record.
  auto* own = dynamic_cast<operation::OperationCommand*>(root.FindChild("alerts")->FindChild("list-alerts"));
  EXPECT_TRUE(own->Flags().Lookup("org-id")->required);
}

TEST(Shortcuts, FailedValidationAttachesNothing) {
  operation::CommandSpec s = listAlerts();
  s.shortcuts = {{"alerts", {}}};
  const std::vector<operation::CommandSpec> table = {s};
  cli::Command root("app", "");
  EXPECT_FALSE(BuildFlat(root, "m", table));
  EXPECT_TRUE(root.Commands().empty());
}

}  // namespace
}  // namespace quarn::runtime
