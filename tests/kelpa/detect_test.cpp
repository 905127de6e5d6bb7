// Which hosts count as present: the first marker only, never a shared one.
#include "kelpa/detect.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/result_assert.h"

namespace kelpa {
namespace {

class DetectTest : public ::testing::Test {
 protected:
  std::vector<std::string> detect(std::string_view scope = "") {
    auto hosts = DetectHosts(at_.Home(), at_.Cwd(), "", scope);
    EXPECT_OK(hosts);
    return hostIDList(*hosts);
  }
  fixtures::Places at_;
};

TEST_F(DetectTest, NothingPresentNothingFound) { EXPECT_TRUE(detect().empty()); }

TEST_F(DetectTest, SharedMarkersTellNothing) {
  fixtures::Places::MakeDir(at_.Home(".agents/skills"));
  fixtures::Places::MakeDir(at_.Home(".config/agents"));
  EXPECT_TRUE(detect().empty());
  fixtures::Places::MakeDir(at_.Home(".kimi"));  // a later marker of kimi-cli
  EXPECT_TRUE(detect().empty());
  fixtures::Places::MakeDir(at_.Home(".codex"));
  EXPECT_EQ(detect(), std::vector<std::string>{"codex"});
}

TEST_F(DetectTest, ProjectShapedMarkersAreLookedForInTheWorkingDirectory) {
  fixtures::Places::Write(at_.Cwd("agent"), "");
  fixtures::Places::Write(at_.Cwd(".replit"), "");
  fixtures::Places::MakeDir(at_.Cwd(".promptscript"));
  fixtures::Places::MakeDir(at_.Home(".promptscript"));  // not where it counts
  EXPECT_EQ(detect(), (std::vector<std::string>{"eve", "promptscript", "replit"}));
}

TEST_F(DetectTest, AScopeSortsByTheFirstDirectoryThenById) {
  for (const char* d : {".warp", ".zed-never", ".codex", ".cline", ".loaf", ".dexto", ".claude", ".cursor"}) {
    fixtures::Places::MakeDir(at_.Home(d));
  }
  fixtures::Places::MakeDir(at_.Home(".config/zed"));
  fixtures::Places::Write(at_.Cwd("agent"), "");
  EXPECT_EQ(detect(), (std::vector<std::string>{"claude-code", "cline", "codex", "cursor", "dexto", "eve", "loaf",
                                                "warp", "zed"}));
  // eve has no user directory: the empty path sorts first. The six hosts whose first user
  // directory is ~/.agents/skills sort by id among themselves.
  EXPECT_EQ(detect("user"), (std::vector<std::string>{"eve", "cline", "codex", "dexto", "loaf", "warp", "zed",
                                                      "claude-code", "cursor"}));
  EXPECT_EQ(detect("project"), (std::vector<std::string>{"cline", "codex", "cursor", "dexto", "loaf", "warp", "zed",
                                                         "claude-code", "eve"}));
}

TEST_F(DetectTest, ARegistryFileThatCannotBeReadIsTheError) {
  auto hosts = DetectHosts(at_.Home(), at_.Cwd(), at_.Cwd("none.json"), "user");
  ASSERT_FALSE(hosts);
  EXPECT_EQ(hosts.error().Message(), "open " + at_.Cwd("none.json") + ": no such file or directory");
}

}  // namespace
}  // namespace kelpa
