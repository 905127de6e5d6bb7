#include "quarn/version.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(Version, ResolutionFromBuildMetadata) {
  const Version defaults{"dev", "none", "unknown"};
  struct Case {
    Version in;
    BuildMetadata meta;
    std::string want;
  };
  const Case cases[] = {
      {defaults, {}, "dev (none, unknown)"},
      {defaults, {true, "v1.4.0+dirty", "", "", false}, "v1.4.0 (none, unknown)"},
      {defaults, {true, "(devel)", "", "", false}, "dev (none, unknown)"},
      {defaults, {true, "", "0123456789abcdef0123", "2026-12-01T10:00:00Z", true},
       "dev (0123456789abcdef0123+dirty, 2026-12-01T10:00:00Z)"},
      {{"v2.0.0", "none", "unknown"}, {true, "v1.0.0", "abc", "", false}, "v2.0.0 (abc, unknown)"},
      {{"dev", "given", "today"}, {true, "", "abc", "yesterday", false}, "dev (given, today)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveVersion(c.in, c.meta).String(), c.want);
}

}  // namespace
}  // namespace quarn
