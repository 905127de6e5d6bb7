#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/fd_output.h"
#include "support/run_app.h"

namespace quarn {
namespace {

using testing::RunApp;

TEST(App, RootHelpShowsAgentsBlockGroupsAndHidesInternals) {
  auto r = RunApp({"--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(
      "Command-line tool for the Telvio observability platform\n\n"
      "For agents:\n"
      "  telvio commands --json           machine-readable command catalog\n"
      "  telvio commands show <path...>   precise spec for one command\n"
      "  telvio search \"<intent>\"         find commands by keyword\n\n"
      "Usage:\n  telvio [command]\n\nAuthentication:\n  auth              Authenticate telvio with a host\n\n"
      "Modules:\n  alerts            alerts operations\n  authdomains       authdomains operations\n"))
      << r.out;
  EXPECT_NE(r.out.find("  vortan            vortan operations\n\nAdditional Commands:\n"
                       "  commands          List generated commands\n  help              Help about any command\n"
                       "  mcp               Serve the API to AI agents over the Model Context Protocol\n"
                       "  search            Search generated commands\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("      --hostname string   Server hostname (overrides $TELVIO_HOST)\n"), std::string::npos);
  EXPECT_NE(r.out.find("  -o, --output string     Output format: table|json|yaml|raw (default \"table\")\n"),
            std::string::npos);
  for (const char* hidden : {"__quarn", "login ", "--insecure", "--debug"}) {
    EXPECT_EQ(r.out.find(hidden), std::string::npos) << hidden;
  }
}

TEST(App, VersionFlagAndMetaVersionAgree) {
  auto flag = RunApp({"--version"});
  auto meta = RunApp({"__quarn", "version"});
  EXPECT_EQ(flag.exit_code, 0);
  EXPECT_TRUE(flag.out.starts_with("telvio dev (none, unknown)")) << flag.out;
  EXPECT_EQ(flag.out, meta.out);
}

TEST(App, HiddenLoginRunsAtTheRoot) {
  auto help = RunApp({"login", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Authenticate with a host\n\nUsage:\n  telvio login [flags]\n")) << help.out;
  EXPECT_NE(help.out.find("--skip-validate"), std::string::npos);
}

TEST(App, CompletionHelpNamesTheProgram) {
  auto r = RunApp({"__quarn", "completion", "--help"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("Generate the autocompletion script for telvio for the specified shell.\n")) << r.out;
  auto bash = RunApp({"__quarn", "completion", "bash", "--help"});
  EXPECT_NE(bash.out.find("source <(telvio __quarn completion bash)"), std::string::npos) << bash.out;
}

TEST(App, CompletionScriptsCallTheProgram) {
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    auto r = RunApp({"__quarn", "completion", shell});
    EXPECT_EQ(r.exit_code, 0) << shell;
    EXPECT_NE(r.out.find("__complete"), std::string::npos) << shell;
    EXPECT_NE(r.out.find("telvio"), std::string::npos) << shell;
  }
}

TEST(App, FrameworkErrorsArePrintedOnceInTheChosenForm) {
  auto plain = RunApp({"--bogus"});
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.err, "Error: unknown flag: --bogus\n");
  EXPECT_EQ(plain.out, "");
  auto json = RunApp({"-o", "json", "--bogus"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.err, "{\n  \"error\": {\n    \"code\": \"general\",\n    \"message\": \"unknown flag: --bogus\"\n  }\n}\n");
  auto unknown = RunApp({"alrets"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "Error: unknown command \"alrets\" for \"telvio\"; did you mean \"alerts\"?\n");
}

TEST(App, BrokenManifestStopsStartUpInPlainForm) {
  auto r = RunApp({"-o", "json", "--version"}, "", "cli: {short: x}");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Error: cli.name is required\n");
  EXPECT_EQ(r.out, "");
}

TEST(App, EmptyShortTextLeavesLongHelpStartingWithTheName) {
  auto r = RunApp({"--help"}, "", "cli: {name: tool}");
  EXPECT_TRUE(r.out.starts_with("tool\n\nFor agents:\n  tool commands --json")) << r.out;
}

TEST(App, CompleteRequestListsCommandsFlagsAndFormats) {
  auto top = RunApp({"__complete", "se"});
  EXPECT_EQ(top.out,
            "search\tSearch generated commands\nserviceaccount\tserviceaccount operations\nsessions\tsessions "
            "operations\n:4\n");
  auto leaves = RunApp({"__complete", "alerts", ""});
  EXPECT_EQ(leaves.out, "get-alerts\tGet alerts\n:4\n");
  auto flags = RunApp({"__complete", "auth", "login", "--with"});
  EXPECT_EQ(flags.out, "--with-token\tRead token/key from stdin\n:4\n");
  auto formats = RunApp({"__complete", "commands", "-o", ""});
  EXPECT_EQ(formats.out, "table\njson\nyaml\nraw\n:4\n");
  auto inline_value = RunApp({"__complete", "--output=y"});
  EXPECT_EQ(inline_value.out, "--output=yaml\n:4\n");
}

TEST(App, CompleteRequestOffersEnumeratedParameterValues) {
  EXPECT_EQ(RunApp({"__complete", "logs", "handle-export-raw-data-post", "--format", ""}).out, "csv\njsonl\n:4\n");
  EXPECT_EQ(RunApp({"__complete", "logs", "handle-export-raw-data-post", "--format=j"}).out, "--format=jsonl\n:4\n");
  // A parameter without allowed values leaves the shell to complete file names.
  EXPECT_EQ(RunApp({"__complete", "channels", "get-channel-by-id", "--id", ""}).out, ":0\n");
}

TEST(App, OutputLostToAFullDeviceFailsTheRunWithTheReason) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  cli::FdOutputBuffer buffer(fd);
  std::ostream out(&buffer);
  std::ostringstream err;
  RunOptions o;
  o.manifest = kEmbeddedManifest;
  o.mount = generated::MountModules;
  o.args = {"commands", "schema", "--json"};
  o.out = &out;
  o.err = &err;
  EXPECT_EQ(quarn::Run(o), 1);
  EXPECT_EQ(err.str(), "Error: write output: no space left on device\n");
  ::close(fd);
}

}  // namespace
}  // namespace quarn
