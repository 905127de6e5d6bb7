#include "quarn/update/release_version.h"

#include <gtest/gtest.h>

namespace quarn::update {
namespace {

TEST(UpdateVersionTest, ParsesCoreAndPreRelease) {
  struct Case {
    const char* text;
    int64_t major, minor, patch;
    const char* pre;
  };
  const Case cases[] = {
      {"v1.4", 1, 4, 0, ""},    {" 2.0.0-rc.1\n", 2, 0, 0, "rc.1"},
      {"7", 7, 0, 0, ""},       {"1.2.3-beta-2", 1, 2, 3, "beta-2"},
      {"+1.+2.3", 1, 2, 3, ""}, {"1.2.3-", 1, 2, 3, ""},
  };
  for (const Case& c : cases) {
    auto v = parseVersion(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->pre_release, c.pre) << c.text;
  }
}

TEST(UpdateVersionTest, RefusesWhatIsNotAVersion) {
  for (const char* text : {"dev", "1.2.3.4", "1..2", "", "v", "V1.2.0", "vv1.2", "1.2.x", "1.2.3+build",
                           "99999999999999999999.0", "-1.2", "1. 2"}) {
    EXPECT_FALSE(parseVersion(text)) << text;
  }
}

TEST(UpdateVersionTest, CleanRemovesBlanksAndOneLowerCaseV) {
  EXPECT_EQ(cleanVersion("  v1.4.0 "), "1.4.0");
  EXPECT_EQ(cleanVersion("vv1"), "v1");
  EXPECT_EQ(cleanVersion("V1"), "V1");
}

TEST(UpdateVersionTest, Compares) {
  struct Case {
    const char* current;
    const char* latest;
    int want;
  };
  const Case cases[] = {
      {"v1.2.0", "1.2", 0},
      {"1.2.0-rc.1", "v1.2.0", -1},
      {"1.2.0", "v1.2.0-rc.1", 1},
      {"1.10.0", "v1.9.9", 1},
      {"1.2.0", "v1.3.0", -1},
      {"2", "1.99.99", 1},
      {"1.2.0-rc.1", "1.2.0-rc.2", -1},
      {"1.2.0-rc.10", "1.2.0-rc.9", -1},  // pre-releases compare as text
      {"1.2.0-beta", "1.2.0-beta", 0},
  };
  for (const Case& c : cases) {
    auto order = compareVersions(c.current, c.latest);
    ASSERT_TRUE(order) << c.current << " " << c.latest;
    EXPECT_EQ(*order, c.want) << c.current << " against " << c.latest;
  }
}

TEST(UpdateVersionTest, SaysWhichSideCannotBeCompared) {
  EXPECT_EQ(compareVersions("dev", "v1.0.0").error().Message(),
            "current version \"dev\" cannot be compared; build with a release version (RunOptions.version) to enable "
            "update");
  EXPECT_EQ(compareVersions("1.0.0", "nightly").error().Message(), "latest version \"nightly\" cannot be compared");
}

}  // namespace
}  // namespace quarn::update
