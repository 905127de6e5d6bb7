#include "quarn/update/asset.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::update {
namespace {

TEST(UpdateAssetTest, FillsTheFiveFields) {
  const std::string platform = std::string(BuildOS()) + "_" + std::string(BuildArch());
  struct Case {
    const char* pattern;
    const char* tag;
    std::string want;
  };
  const Case cases[] = {
      {"{{.Name}}_{{.Version}}_{{.OS}}_{{.Arch}}.tar.gz", "v1.4.0", "telvio_1.4.0_" + platform + ".tar.gz"},
      {"{{.Name}}-{{.Tag}}.zip", "v1.4.0", "telvio-v1.4.0.zip"},
      {"{{ .Version }}", " v2.0.0-rc.1 ", "2.0.0-rc.1"},
      {"telvio", "v1", "telvio"},
  };
  for (const Case& c : cases) {
    auto name = renderUpdateAssetName("telvio", c.pattern, c.tag);
    ASSERT_OK(name) << c.pattern;
    EXPECT_EQ(*name, c.want);
  }
}

TEST(UpdateAssetTest, PlatformNamesAreLowerCase) {
  for (std::string_view name : {BuildOS(), BuildArch()}) {
    EXPECT_FALSE(name.empty());
    for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
  }
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(BuildOS(), "linux");
  EXPECT_EQ(BuildArch(), "amd64");
#endif
}

TEST(UpdateAssetTest, PatternErrorsSayWhetherItDidNotParseOrCouldNotBeFilled) {
  EXPECT_EQ(renderUpdateAssetName("telvio", "{{.Name}_x", "v1").error().Message(),
            "parse update asset template: \"{{\" at byte 0 is never closed");
  EXPECT_EQ(renderUpdateAssetName("telvio", "{{.Name | upper}}", "v1").error().Message(),
            "parse update asset template: {{.Name | upper}} is not a field reference");
  EXPECT_EQ(renderUpdateAssetName("telvio", "{{.Name}}-{{.Platform}}", "v1").error().Message(),
            "render update asset template: unknown field {{.Platform}}");
}

}  // namespace
}  // namespace quarn::update
