#include "request/safe_input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "../cli/harness.h"
#include "runtime/command_builder.h"
#include "support/temp_dir.h"

namespace quarn::runtime {
namespace {

operation::ParamSpec stringParam(std::string name, std::string flag, std::string type = "string", std::string format = "") {
  operation::ParamSpec p;
  p.name = std::move(name);
  p.flag = std::move(flag);
  p.in = operation::ParamLocation::kQuery;
  p.value_type = std::move(type);
  p.format = std::move(format);
  return p;
}

// A leaf with one sensitive required parameter, run through a root.
struct Leaf {
  cli::Command root{"app", ""};
  std::vector<operation::CommandSpec> table;
  operation::OperationCommand* cmd = nullptr;
  std::string value;
  std::optional<base::Error> failure;

  Leaf() {
    operation::CommandSpec s;
    s.group = "g";
    s.use = "op";
    s.method = "GET";
    operation::ParamSpec p = stringParam("api_key", "api-key");
    p.required = true;
    s.params = {p, stringParam("other", "other")};
    table = {s};
    EXPECT_TRUE(BuildFlat(root, "m", table));
    cmd = static_cast<operation::OperationCommand*>(root.FindChild("g")->FindChild("op"));
    cmd->run = [this](cli::Command& c, const std::vector<std::string>&) -> base::Status {
      auto& op = static_cast<operation::OperationCommand&>(c);
      QUARN_TRY(request::resolveSafeInputFlags(c, op.Spec().params, op.Values()));
      QUARN_TRY(request::validateRequiredSafeParams(c, op.Spec().params, false));
      value = std::get<std::string>(*op.Values().Find("api_key"));
      return {};
    };
  }
  std::string run(std::vector<std::string> args, std::string input = "") {
    std::istringstream in(input);
    root.SetIn(&in);
    args.insert(args.begin(), {"g", "op"});
    return cli::harness::Exec(root, std::move(args)).error();
  }
};

TEST(SafeInput, CompanionFlagsAreRegisteredAfterTheFlag) {
  Leaf l;
  std::vector<std::string> names;
  for (const auto& f : l.cmd->Flags().Flags()) names.push_back(f->name + "=" + f->usage);
  EXPECT_EQ(names, (std::vector<std::string>{"api-key=", "api-key-env=read --api-key from an environment variable",
                                             "api-key-file=read --api-key from a file",
                                             "api-key-stdin=read --api-key from stdin", "other=",
                                             "dry-run=print resolved request JSON without sending it"}));
  EXPECT_FALSE(l.cmd->Flags().Lookup("api-key")->required);
}

TEST(SafeInput, ResolutionAndMessages) {
  testing::TempDir dir;
  const std::string key_file = dir.Join("key");
  testing::WriteFile(key_file, "s3cret\n");
  testing::ScopedEnv key("TELVIO_TEST_KEY", " from-env ");
  testing::ScopedEnv blank("TELVIO_TEST_BLANK", "   ");
  testing::ScopedEnv unset("TELVIO_TEST_UNSET", std::nullopt);

  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string error;
    std::string value;
  };
  const Case cases[] = {
      {{"--api-key", " raw "}, "", "", " raw "},
      {{"--api-key-env", "TELVIO_TEST_KEY"}, "", "", "from-env"},
      {{"--api-key-file", key_file}, "", "", "s3cret"},
      {{"--api-key-stdin"}, "piped\n", "", "piped"},
      {{"--api-key", "a", "--api-key-env", "TELVIO_TEST_KEY"}, "",
       "use only one of --api-key, --api-key-env, --api-key-file, or --api-key-stdin", ""},
      {{"--api-key-env", "TELVIO_TEST_UNSET"}, "", "environment variable TELVIO_TEST_UNSET is empty", ""},
      {{"--api-key-env", "TELVIO_TEST_BLANK"}, "", "--api-key value is empty", ""},
      {{"--api-key-stdin"}, "", "--api-key value is empty", ""},
      {{}, "", "required flag(s) \"api-key\" not set", ""},
  };
  for (const Case& c : cases) {
    Leaf l;
    EXPECT_EQ(l.run(c.args, c.input), c.error) << c.args.size();
    if (c.error.empty()) {
      EXPECT_EQ(l.value, c.value);
    }
  }
  Leaf missing;
  EXPECT_NE(missing.run({"--api-key-file", dir.Join("absent")}), "");
}

TEST(SafeInput, SuppliedRule) {
  Leaf l;
  ASSERT_EQ(l.run({"--api-key-stdin"}, "x"), "");
  auto changed = request::operationChangedFlags(*l.cmd, l.cmd->Spec().params);
  EXPECT_EQ(changed, (std::map<std::string, bool>{{"api-key", true}, {"api_key", true}}));
  operation::ParamSpec with_default = stringParam("limit", "limit");
  with_default.default_ = "5";
  EXPECT_TRUE(request::flagChangedOrDefault(*l.cmd, with_default));
}

}  // namespace
}  // namespace quarn::runtime
