#include <gtest/gtest.h>

#include <optional>

#include "cli/args.h"
#include "cli/command.h"
#include "harness.h"

namespace quarn::cli {
namespace {

using harness::Exec;

// A root with persistent flags and one leaf holding one flag of every kind.
struct Tree {
  Command root{"app", "An app"};
  Command* leaf = nullptr;
  std::string output, name;
  bool verbose = false, flag = false;
  int64_t count = 0;
  int64_t big = 0;
  double ratio = 0;
  std::vector<std::string> array, strings;
  std::vector<bool> bools;
  std::vector<int64_t> ints;
  std::vector<double> floats;
  std::vector<std::string> positional;
  bool ran = false;

  Tree() {
    root.PersistentFlags().String("output", "o", "table", "Output format", &output);
    root.PersistentFlags().Bool("verbose", "", false, "Talk more", &verbose);
    auto l = std::make_unique<Command>("leaf", "A leaf");
    FlagSet& f = l->Flags();
    f.String("name", "n", "", "A name", &name);
    f.Bool("flag", "f", false, "A bool", &flag);
    f.Int("count", "c", 3, "A count", &count);
    f.Int64("big", "", 0, "A big one", &big);
    f.Float64("ratio", "", 0.5, "A ratio", &ratio);
    f.StringArray("set", "", "Repeatable", &array);
    f.StringSlice("tags", "", "Comma list", &strings);
    f.BoolSlice("bools", "", "Bools", &bools);
    f.Int64Slice("ids", "", "Ids", &ints);
    f.Float64Slice("weights", "", "Weights", &floats);
    l->run = [this](Command&, const std::vector<std::string>& args) -> base::Status {
      ran = true;
      positional = args;
      return {};
    };
    leaf = &root.AddCommand(std::move(l));
  }
};

TEST(FlagParsing, FormsOfLongAndShortFlags) {
  Tree t;
  auto r = Exec(t.root, {"leaf", "--name=a", "-c", "7", "-fo", "json", "--big", "9007199254740993", "--ratio=2.5",
                        "pos1", "--verbose", "--", "--name", "x"});
  ASSERT_TRUE(r.status) << r.error();
  EXPECT_EQ(t.name, "a");
  EXPECT_EQ(t.count, 7);
  EXPECT_TRUE(t.flag);
  EXPECT_EQ(t.output, "json");
  EXPECT_EQ(t.big, 9007199254740993);
  EXPECT_EQ(t.ratio, 2.5);
  EXPECT_TRUE(t.verbose);
  EXPECT_EQ(t.positional, (std::vector<std::string>{"pos1", "--name", "x"}));
  EXPECT_TRUE(t.leaf->FlagChanged("name"));
  EXPECT_FALSE(t.leaf->FlagChanged("set"));
}

TEST(FlagParsing, AttachedShortValueAndBoolFalse) {
  Tree t;
  auto r = Exec(t.root, {"leaf", "-nbob", "--flag=false", "-c=4"});
  ASSERT_TRUE(r.status) << r.error();
  EXPECT_EQ(t.name, "bob");
  EXPECT_FALSE(t.flag);
  EXPECT_TRUE(t.leaf->FlagChanged("flag"));
  EXPECT_EQ(t.count, 4);
}

TEST(FlagParsing, ListKinds) {
  Tree t;
  auto r = Exec(t.root, {"leaf", "--set", "a=1,b=2", "--set", "c=3", "--tags", "x,y", "--tags", "z", "--bools",
                        "true,false", "--ids", "1,-2", "--weights", "0.5,1e3"});
  ASSERT_TRUE(r.status) << r.error();
  EXPECT_EQ(t.array, (std::vector<std::string>{"a=1,b=2", "c=3"}));
  EXPECT_EQ(t.strings, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(t.bools, (std::vector<bool>{true, false}));
  EXPECT_EQ(t.ints, (std::vector<int64_t>{1, -2}));
  EXPECT_EQ(t.floats, (std::vector<double>{0.5, 1000}));
}

TEST(FlagParsing, ErrorsNameTheOffendingWord) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"leaf", "--bogus"}, "unknown flag: --bogus"},
      {{"leaf", "-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"leaf", "--name"}, "flag needs an argument: --name"},
      {{"leaf", "-n"}, "flag needs an argument: 'n' in -n"},
      {{"leaf", "--count", "abc"}, "invalid value \"abc\" for --count: not an integer"},
      {{"leaf", "-c", "1.5"}, "invalid value \"1.5\" for --count: not an integer"},
      {{"leaf", "--count", "9223372036854775808"}, "invalid value \"9223372036854775808\" for --count: out of range"},
      {{"leaf", "--big", "99999999999999999999"}, "invalid value \"99999999999999999999\" for --big: out of range"},
      {{"leaf", "--ratio", "half"}, "invalid value \"half\" for --ratio: not a number"},
      {{"leaf", "--ratio", "1e999"}, "invalid value \"1e999\" for --ratio: out of range"},
      {{"leaf", "--flag=maybe"}, "invalid value \"maybe\" for --flag: not true or false"},
      {{"leaf", "--ids", "1,x"}, "invalid value \"1,x\" for --ids: item \"x\" is not an integer"},
      {{"leaf", "--bools", "true,yes"}, "invalid value \"true,yes\" for --bools: item \"yes\" is not true or false"},
      {{"nope"}, "unknown command \"nope\" for \"app\""},
      {{"lef"}, "unknown command \"lef\" for \"app\"; did you mean \"leaf\"?"},
  };
  for (const Case& c : cases) {
    Tree t;
    auto r = Exec(t.root, c.args);
    EXPECT_EQ(r.error(), c.error) << c.args.back();
    EXPECT_FALSE(t.ran);
  }
}

TEST(FlagParsing, IntFlagsHoldSixtyFourBits) {
  Tree t;
  auto r = Exec(t.root, {"leaf", "--count", "2147483648", "--big=-9223372036854775808"});
  ASSERT_TRUE(r.status) << r.error();
  EXPECT_EQ(t.count, int64_t{2147483648});
  EXPECT_EQ(t.big, INT64_MIN);
  EXPECT_EQ(t.leaf->Flags().Lookup("count")->value->Type(), "int");
}

TEST(FlagParsing, FlagsBeforeAnErrorKeepTheirValues) {
  Tree t;
  auto r = Exec(t.root, {"-o", "json", "leaf", "--bogus"});
  EXPECT_FALSE(r.status);
  EXPECT_EQ(t.output, "json");
}

TEST(FlagParsing, ScanFindsTheLastValueEvenWhereParsingFails) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> output;
  };
  const Case cases[] = {
      {{"nope", "-o", "json"}, "json"},
      {{"-ojson", "nope"}, "json"},
      {{"--output=json", "leaf", "--bogus"}, "json"},
      {{"leaf", "--bogus", "--output", "json"}, "json"},
      {{"leaf", "-fo", "yaml"}, "yaml"},
      {{"leaf", "-o=raw"}, "raw"},
      {{"leaf", "-o", "json", "--output", "yaml"}, "yaml"},
      {{"leaf", "--name", "-o", "x"}, std::nullopt},
      {{"leaf", "-c", "-o"}, std::nullopt},
      {{"leaf", "--", "-o", "json"}, std::nullopt},
      {{"leaf", "-o"}, std::nullopt},
  };
  for (const Case& c : cases) {
    Tree t;
    t.root.SetArgs(c.args);
    EXPECT_EQ(t.root.ScanFlagValue("output"), c.output) << c.args.front() << " " << c.args.back();
    EXPECT_EQ(t.leaf->ScanFlagValue("output"), c.output) << "read from the root's line";
  }
}

TEST(FlagParsing, RequiredFlagsAreCheckedByName) {
  Tree t;
  t.leaf->Flags().Lookup("name")->required = true;
  ASSERT_TRUE(t.leaf->MarkFlagRequired("big"));
  auto r = Exec(t.root, {"leaf"});
  EXPECT_EQ(r.error(), "required flag(s) \"big\", \"name\" not set");
  Tree t2;
  ASSERT_TRUE(t2.leaf->MarkFlagRequired("name"));
  EXPECT_TRUE(Exec(t2.root, {"leaf", "--name", ""}).status);
}

TEST(FlagParsing, DeprecatedFlagAndCommandStillWorkWithNotice) {
  Tree t;
  t.leaf->Flags().Lookup("name")->deprecated = "use --other";
  t.leaf->deprecated = "this command is deprecated";
  auto r = Exec(t.root, {"leaf", "--name", "x"});
  ASSERT_TRUE(r.status);
  EXPECT_TRUE(t.ran);
  EXPECT_EQ(t.name, "x");
  EXPECT_EQ(r.err, "Command \"leaf\" is deprecated, this command is deprecated\nFlag --name has been deprecated, use --other\n");
  EXPECT_EQ(r.out, "");
}

TEST(FlagParsing, ArgumentChecks) {
  Tree t;
  t.leaf->args = MinimumNArgs(2);
  EXPECT_EQ(Exec(t.root, {"leaf", "a"}).error(), "requires at least 2 arg(s), only received 1");
  EXPECT_FALSE(t.ran);
  Tree t2;
  t2.leaf->args = ExactArgs(0);
  EXPECT_EQ(Exec(t2.root, {"leaf", "a"}).error(), "accepts 0 arg(s), received 1");
}

TEST(FlagParsing, AliasesFindTheCommand) {
  Tree t;
  t.leaf->aliases = {"lf"};
  ASSERT_TRUE(Exec(t.root, {"lf"}).status);
  EXPECT_TRUE(t.ran);
}

}  // namespace
}  // namespace quarn::cli

namespace quarn::cli {
namespace {

TEST(FlagsLoader, RegistersOnFirstUseOnlyAndTheFlagsWork) {
  Command root("app", "");
  std::string name;
  int loads = 0;
  auto leaf = std::make_unique<Command>("leaf", "A leaf");
  leaf->SetFlagsLoader([&](Command& c) {
    ++loads;
    c.Flags().String("name", "n", "none", "A name", &name);
    c.MarkFlagRequired("name");
  });
  leaf->run = [](Command&, const std::vector<std::string>&) -> base::Status { return {}; };
  Command& l = root.AddCommand(std::move(leaf));
  EXPECT_EQ(loads, 0);

  EXPECT_EQ(harness::Exec(root, {"leaf"}).error(), "required flag(s) \"name\" not set");
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(harness::Exec(root, {"leaf", "-n", "x"}).status);
  EXPECT_EQ(name, "x");
  EXPECT_NE(l.HelpText().find("-n, --name string"), std::string::npos) << l.HelpText();
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace quarn::cli
