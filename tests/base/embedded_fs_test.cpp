#include "base/embedded_fs.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::base {
namespace {

EmbeddedFS tree(int* loads = nullptr) {
  return EmbeddedFS([loads] {
    if (loads != nullptr) ++*loads;
    return std::vector<EmbeddedFile>{
        {"skill/b.md", "B"}, {"skill/a/x.md", "X"}, {"skill/a.md", "A"}, {"skill/.git/config", "G"}, {"top.md", "T"}};
  });
}

std::vector<std::string> walk(const EmbeddedFS& fs, std::string_view root, const std::string& prune = "") {
  std::vector<std::string> seen;
  auto st = fs.Walk(root, [&](const EmbeddedFS::Entry& e) {
    seen.push_back(e.path + (e.dir ? "/" : "") + " " + std::to_string(e.mode));
    return e.name != prune;
  });
  EXPECT_OK(st);
  return seen;
}

TEST(EmbeddedFSTest, WalksEachDirectoryBeforeItsContentsInNameOrder) {
  EmbeddedFS fs = tree();
  // "a" sorts before "a.md", so its contents come before that file.
  EXPECT_EQ(walk(fs, "skill"),
            (std::vector<std::string>{"skill/ 493", "skill/.git/ 493", "skill/.git/config 420", "skill/a/ 493",
                                      "skill/a/x.md 420", "skill/a.md 420", "skill/b.md 420"}));
  EXPECT_EQ(walk(fs, "skill", ".git").size(), 6u);
  EXPECT_EQ(walk(fs, ".").front(), "./ 493");
  EXPECT_EQ(walk(fs, ".").size(), 9u);
  EXPECT_EQ(walk(fs, "top.md"), (std::vector<std::string>{"top.md 420"}));
}

TEST(EmbeddedFSTest, ReadsFilesAndNamesWhatIsMissing) {
  EmbeddedFS fs = tree();
  EXPECT_EQ(fs.ReadFile("skill/a/x.md").value(), "X");
  EXPECT_EQ(fs.ReadFile("skill/a").error().Message(), "open skill/a: file does not exist");
  EXPECT_EQ(fs.Walk("nothing", [](const EmbeddedFS::Entry&) { return true; }).error().Message(),
            "open nothing: file does not exist");
}

TEST(EmbeddedFSTest, FilesAreProducedOnFirstUseOnly) {
  int loads = 0;
  EmbeddedFS fs = tree(&loads);
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(fs.ReadFile("top.md"));
  EXPECT_TRUE(fs.ReadFile("top.md"));
  EXPECT_EQ(loads, 1);
}

TEST(EmbeddedFSTest, ValidPaths) {
  for (const char* ok : {".", "a", "a/b", "a\\b", "..a", "a/.b"}) EXPECT_TRUE(EmbeddedFS::ValidPath(ok)) << ok;
  for (const char* bad : {"", "/a", "a/", "a//b", "./a", "a/.", "../x", "a/../b"}) {
    EXPECT_FALSE(EmbeddedFS::ValidPath(bad)) << bad;
  }
}

}  // namespace
}  // namespace quarn::base
