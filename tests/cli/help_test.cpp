#include <gtest/gtest.h>

#include "cli/command.h"
#include "harness.h"

namespace quarn::cli {
namespace {

using harness::Exec;

struct App {
  Command root{"app", "An app"};
  std::string host, output;
  bool debug = false, json = false;

  App() {
    root.long_ = "An app that does things.";
    root.version = "1.0 (abc, today)";
    root.PersistentFlags().String("hostname", "", "", "Server hostname", &host);
    root.PersistentFlags().String("output", "o", "table", "Output format", &output);
    root.PersistentFlags().Bool("debug", "", false, "Trace", &debug).hidden = true;
    root.AddGroup({"auth", "Authentication:"});
    root.AddGroup({"modules", "Modules:"});
    auto add = [this](std::string use, std::string short_help, std::string group) -> Command& {
      auto c = std::make_unique<Command>(std::move(use), std::move(short_help));
      c->group_id = std::move(group);
      c->run = [](Command&, const std::vector<std::string>&) -> base::Status { return {}; };
      return root.AddCommand(std::move(c));
    };
    add("zeta", "Zeta operations", "modules");
    add("alpha", "Alpha operations", "modules");
    add("auth", "Authenticate", "auth");
    add("search <query>", "Search things", "");
    add("secret", "Hidden one", "").hidden = true;
    Command& leaf = add("leaf", "Leaf things", "");
    leaf.Flags().Bool("json", "", false, "Emit JSON", &json);
    leaf.example = "  app leaf --json";
  }
};

TEST(Help, RootListsGroupsInOrderThenAdditionalCommands) {
  App a;
  auto r = Exec(a.root, {"--help"});
  ASSERT_TRUE(r.status) << r.error();
  EXPECT_EQ(r.out,
            "An app that does things.\n"
            "\n"
            "Usage:\n"
            "  app [command]\n"
            "\n"
            "Authentication:\n"
            "  auth        Authenticate\n"
            "\n"
            "Modules:\n"
            "  alpha       Alpha operations\n"
            "  zeta        Zeta operations\n"
            "\n"
            "Additional Commands:\n"
            "  help        Help about any command\n"
            "  leaf        Leaf things\n"
            "  search      Search things\n"
            "\n"
            "Flags:\n"
            "  -h, --help              help for app\n"
            "      --hostname string   Server hostname\n"
            "  -o, --output string     Output format (default \"table\")\n"
            "  -v, --version           version for app\n"
            "\n"
            "Use \"app [command] --help\" for more information about a command.\n");
}

TEST(Help, LeafSeparatesLocalAndInheritedFlags) {
  App a;
  for (auto args : {std::vector<std::string>{"leaf", "-h"}, std::vector<std::string>{"help", "leaf"}}) {
    auto r = Exec(a.root, args);
    ASSERT_TRUE(r.status) << r.error();
    EXPECT_EQ(r.out,
              "Leaf things\n"
              "\n"
              "Usage:\n"
              "  app leaf [flags]\n"
              "\n"
              "Examples:\n"
              "  app leaf --json\n"
              "\n"
              "Flags:\n"
              "  -h, --help   help for leaf\n"
              "      --json   Emit JSON\n"
              "\n"
              "Global Flags:\n"
              "      --hostname string   Server hostname\n"
              "  -o, --output string     Output format (default \"table\")\n");
  }
}

TEST(Help, VersionFlagUsesTemplate) {
  App a;
  EXPECT_EQ(Exec(a.root, {"--version"}).out, "app 1.0 (abc, today)\n");
  App b;
  EXPECT_EQ(Exec(b.root, {"-v"}).out, "app 1.0 (abc, today)\n");
}

TEST(Help, VersionShorthandYieldsToAnotherFlag) {
  App a;
  bool verbose = false;
  a.root.PersistentFlags().Bool("verbose", "v", false, "Talk", &verbose);
  auto r = Exec(a.root, {"-v"});
  ASSERT_TRUE(r.status);
  EXPECT_TRUE(verbose);
  EXPECT_EQ(r.out, a.root.HelpText());
}

TEST(Help, UnknownHelpTopic) {
  App a;
  EXPECT_EQ(Exec(a.root, {"help", "nothing"}).error(), "unknown help topic \"nothing\"");
}

}  // namespace
}  // namespace quarn::cli
