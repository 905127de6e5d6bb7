// Following the links on the way to a target, and telling the one that leads out of a root.
#include "kelpa/resolve_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixtures.h"

namespace kelpa {
namespace {

namespace fs = std::filesystem;

class ResolvePathTest : public ::testing::Test {
 protected:
  std::string home(const std::string& rel = "") const { return at_.Home(rel); }
  std::string work(const std::string& rel = "") const { return at_.Cwd(rel); }
  fixtures::Places at_;
};

TEST_F(ResolvePathTest, WhereEachPathLeads) {
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string path;
    std::string want;
    std::vector<LinkHop> links;
  };
  const Case cases[] = {
      {"no link", [this] { fixtures::Places::MakeDir(home("a/b")); }, home("a/b"), home("a/b"), {}},
      {"nothing there", [] {}, home("a/b/c"), home("a/b/c"), {}},
      {"a link to a directory",
       [this] {
         fixtures::Places::MakeDir(work("real"));
         fs::create_symlink(work("real"), home("a"));
       },
       home("a/b"),
       work("real/b"),
       {{home("a"), work("real")}}},
      {"a relative link going up",
       [this] {
         fixtures::Places::MakeDir(home(".x"));
         fixtures::Places::MakeDir(work("real"));
         fs::create_symlink("../../work/real", home(".x/skills"));
       },
       home(".x/skills"),
       work("real"),
       {{home(".x/skills"), work("real")}}},
      {"a link to a link: the first leads where the last does",
       [this] {
         fixtures::Places::MakeDir(work("real"));
         fs::create_symlink(work("real"), work("second"));
         fs::create_symlink(work("second"), home("first"));
       },
       home("first/skills"),
       work("real/skills"),
       {{home("first"), work("real")}, {work("second"), work("real")}}},
      {"a link whose text passes through another",
       [this] {
         fixtures::Places::MakeDir(work("real/inner"));
         fs::create_symlink(work("real"), work("hop"));
         fs::create_symlink(work("hop/inner"), home("first"));
       },
       home("first"),
       work("real/inner"),
       {{home("first"), work("real/inner")}, {work("hop"), work("real")}}},
      {"going up after a link leaves from where it leads",
       [this] {
         fixtures::Places::MakeDir(work("real/deep"));
         fs::create_symlink(work("real/deep"), home("a"));
       },
       home("a/../up"),
       work("real/up"),
       {{home("a"), work("real/deep")}}},
      {"a link to nothing",
       [this] { fs::create_symlink(work("gone/skills"), home("skills")); },
       home("skills/demo"),
       work("gone/skills/demo"),
       {{home("skills"), work("gone/skills")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::remove_all(work());
    fixtures::Places::MakeDir(home());
    fixtures::Places::MakeDir(work());
    c.make();
    const ResolvedPath r = resolvePath(c.path);
    EXPECT_EQ(r.path, c.want);
    EXPECT_EQ(r.links, c.links);
  }
}

TEST_F(ResolvePathTest, ALoopOfLinksEndsAfterFortyHops) {
  fs::create_symlink(home("b"), home("a"));
  fs::create_symlink(home("a"), home("b"));
  const ResolvedPath r = resolvePath(home("a/skills"));
  EXPECT_EQ(r.links.size(), 40u);
  EXPECT_TRUE(r.path.ends_with("/skills")) << r.path;
}

TEST_F(ResolvePathTest, ARelativePathIsTakenAsWritten) {
  EXPECT_EQ(resolvePath("a/../b").path, "a/../b");
  EXPECT_TRUE(resolvePath("a/../b").links.empty());
}

TEST_F(ResolvePathTest, TheLinkThatLeadsOutOfTheRoot) {
  const LinkHop out{home(".claude/skills"), work("elsewhere")};
  const LinkHop in{home(".claude/skills"), home(".agents/skills")};
  const LinkHop above{work("link-to-home"), home()};
  struct Case {
    std::string name;
    ResolvedPath resolved;
    std::optional<LinkHop> want;
  };
  const Case cases[] = {
      {"no link", {home(".claude/skills"), {}}, std::nullopt},
      {"a link inside", {home(".agents/skills"), {in}}, std::nullopt},
      {"a link out", {work("elsewhere"), {out}}, out},
      {"out and back in", {home(".agents/skills"), {out, {work("elsewhere"), home(".agents/skills")}}}, std::nullopt},
      {"a link above the root, then one out", {work("elsewhere"), {above, out}}, out},
      {"outside without a link", {work("elsewhere"), {}}, std::nullopt},
      {"a name that only starts like the root",
       {home() + "-other/skills", {{home(".x"), home() + "-other"}}},
       LinkHop{home(".x"), home() + "-other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linkLeavingRoot(c.resolved, home()), c.want);
  }
  EXPECT_EQ(linkLeavingRoot({work("elsewhere"), {out}}, "/"), std::nullopt);
}

}  // namespace
}  // namespace kelpa
