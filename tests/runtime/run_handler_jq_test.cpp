// An operation whose parameter takes the name of the root's --jq: the parameter keeps it,
// and the filter moves to a control flag of the command's own.
#include <gtest/gtest.h>

#include "../cli/harness.h"
#include "config/manifest.h"
#include "output/jq_filter.h"
#include "runtime/command_builder.h"
#include "runtime/global_flags.h"
#include "runtime/run_context.h"
#include "runtime/run_handler.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::runtime {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::TestServer;

class ParameterNamedJq : public ::testing::Test {
 protected:
  void SetUp() override {
    auto m = config::Load("cli:\n  name: telvio\n");
    ASSERT_TRUE(m);
    auto context = std::make_shared<RunContext>(std::make_shared<const config::Manifest>(std::move(*m)));
    root_.SetContext(context);
    server_.Routes().Get("/x", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"jq":")" + req.get_param_value("jq") + R"(","n":1})", "application/json");
    });
    server_.Start();

    DeclareGlobalFlags(root_, context->options, *context->manifest);
    operation::CommandSpec s;
    s.group = "g";
    s.use = "op";
    s.method = "GET";
    s.path_tpl = "/x";
    s.default_hostname = server_.URL();
    s.security = operation::SecurityHint{true, {}};
    operation::ParamSpec p;
    p.name = p.flag = "jq";
    p.in = operation::ParamLocation::kQuery;
    p.value_type = "string";
    s.params = {p};
    table_ = {s};
    ASSERT_TRUE(BuildFlat(root_, "m", table_));
  }

  // Runs the command; its response goes to the command's output stream.
  std::pair<cli::harness::Outcome, std::string> run(std::vector<std::string> args) {
    auto outcome = cli::harness::Exec(root_, std::move(args));
    std::string out = outcome.out;
    return {std::move(outcome), std::move(out)};
  }

  TempDir dir_;
  ScopedEnv config_{"TELVIO_CONFIG_DIR", dir_.Path()};
  TestServer server_;
  cli::Command root_{"telvio", ""};
  std::vector<operation::CommandSpec> table_;
};

TEST_F(ParameterNamedJq, TheFilterTakesTheControlFlag) {
  const cli::Command& op = *root_.Commands()[0]->Commands()[0];
  const cli::Flag* control = op.Flags().Lookup("quarn-jq");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->usage, output::kJqFlagHelp);

  // Flag values stay set from one run of the tree to the next: unfiltered first.
  auto [unfiltered, body] = run({"g", "op", "--jq", ".n", "-o", "raw"});
  ASSERT_TRUE(unfiltered.status) << unfiltered.error();
  EXPECT_EQ(body, R"({"jq":".n","n":1})");

  auto [outcome, out] = run({"g", "op", "--jq", "sent", "--quarn-jq", ".jq"});
  ASSERT_TRUE(outcome.status) << outcome.error();
  EXPECT_EQ(server_.Requests().back().target, "/x?jq=sent");
  EXPECT_EQ(out, "sent\n");
}

TEST_F(ParameterNamedJq, MessagesNameTheControlFlag) {
  const size_t before = server_.RequestCount();
  auto [bad, bad_out] = run({"g", "op", "--quarn-jq", "{"});
  EXPECT_EQ(bad.error(), "jq: syntax error, unexpected $end (Unix shell quoting issues?) at <top-level>, line 1:\n{");
  auto [dry, dry_out] = run({"g", "op", "--quarn-jq", ".", "--dry-run"});
  EXPECT_EQ(dry.error(), "--quarn-jq cannot be used with --dry-run: a dry run prints the request, not a response");
  EXPECT_EQ(server_.RequestCount(), before);
}

}  // namespace
}  // namespace quarn::runtime
