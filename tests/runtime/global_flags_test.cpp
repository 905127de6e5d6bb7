#include "runtime/global_flags.h"

#include <gtest/gtest.h>

namespace quarn::runtime {
namespace {

TEST(GlobalFlags, DeclaredOnTheRootAndWrittenIntoTheOptions) {
  config::Manifest m;
  m.cli.host_env = "TELVIO_HOST";
  cli::Command root("telvio", "");
  GlobalOptions options;
  DeclareGlobalFlags(root, options, m);
  const cli::FlagSet& flags = root.PersistentFlags();
  EXPECT_EQ(flags.Lookup("hostname")->usage, "Server hostname (overrides $TELVIO_HOST)");
  EXPECT_EQ(flags.LookupShorthand('o'), flags.Lookup(kOutputFlag));
  EXPECT_TRUE(flags.Lookup("insecure")->hidden);
  EXPECT_TRUE(flags.Lookup("debug")->hidden);
  ASSERT_TRUE(flags.Lookup("jq")->value->Set(".a"));
  ASSERT_TRUE(flags.Lookup("debug")->value->Set("true"));
  EXPECT_EQ(options.output, "table");
  EXPECT_EQ(options.jq, ".a");
  EXPECT_TRUE(options.debug);
}

TEST(GlobalFlags, TheCatalogPublishesTheFormatsAndTheFilterFlag) {
  cli::Command root("telvio", "");
  GlobalOptions options;
  DeclareGlobalFlags(root, options, config::Manifest{});
  const catalog::CatalogOutputFormats published = PublishedOutputFormats(root);
  EXPECT_EQ(published.default_format, "table");
  EXPECT_EQ(published.formats, (std::vector<std::string>{"table", "json", "yaml", "raw"}));
  EXPECT_EQ(published.filter_flag, "jq");
  EXPECT_EQ(PublishedOutputFormats(cli::Command("bare", "")).filter_flag, "");
}

}  // namespace
}  // namespace quarn::runtime
