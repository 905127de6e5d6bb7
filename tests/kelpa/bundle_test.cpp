// Reading bundles of each kind, normalising their paths, validating and hashing them.
#include "kelpa/bundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"
#include "kelpa/bundle_normalize.h"
#include "kelpa/bundle_read.h"
#include "kelpa/skill_check.h"
#include "support/result_assert.h"

namespace kelpa {
namespace {

using quarn::base::EmbeddedFile;
using quarn::base::EmbeddedFS;

std::vector<std::string> paths(const NormalizedFiles& files) {
  std::vector<std::string> out;
  for (const SkillFile& f : files.files) out.push_back(f.path);
  return out;
}

std::string resolveError(const SkillBundle& bundle) {
  auto r = ResolvedBundle::Resolve(bundle);
  return r ? "resolved" : r.error().Message();
}

TEST(NormalizeTest, PathRules) {
  for (const char* bad : {"", "/abs", "a/../b", "./a", "a//b", "a/", "c:x", "a\\b", "..", "x/."}) {
    auto kept = normalizeBundlePath(bad);
    ASSERT_FALSE(kept) << bad;
    EXPECT_EQ(kept.error().Message(), std::string("invalid skill file path: ") + bad);
  }
  for (const char* dropped : {"notes/.git/config", "page.md~", ".DS_Store", "a/.kelpa.json", "x.swp", ".git/../x"}) {
    auto kept = normalizeBundlePath(dropped);
    ASSERT_TRUE(kept) << dropped;
    EXPECT_FALSE(*kept) << dropped;
  }
  for (const char* ok : {"SKILL.md", "a/b/c.md", ".hidden/x", "notes:x"})
    EXPECT_TRUE(normalizeBundlePath(ok).value()) << ok;
  // The first of an invalid and an ignored segment decides.
  EXPECT_FALSE(normalizeBundlePath("a/../.git"));
}

TEST(NormalizeTest, SortsDropsAndFillsModes) {
  auto files = normalizeSkillFiles({{"b.md", "B", 0100755}, {"a/x.md", "X", 0}, {"a.md", "A", 0600}, {"c~", "C", 0}});
  ASSERT_OK(files);
  EXPECT_EQ(paths(*files), (std::vector<std::string>{"a.md", "a/x.md", "b.md"}));
  EXPECT_EQ(files->Find("b.md")->mode, 0755u);
  EXPECT_EQ(files->Find("a/x.md")->mode, 0644u);
  EXPECT_EQ(files->Find("a.md")->mode, 0600u);
  EXPECT_EQ(files->Find("c~"), nullptr);
  EXPECT_EQ(normalizeSkillFiles({{"x.md", "1", 0}, {"x.md", "2", 0}}).error().Message(), "duplicate skill file: x.md");
}

TEST(BundleTest, KindsAndTheirFailures) {
  EXPECT_EQ(resolveError(SkillBundle()), "missing skill bundle");
  EXPECT_EQ(resolveError(FSBundle(nullptr, "x")), "missing skill fs");
  auto fs = std::make_shared<const EmbeddedFS>([] { return std::vector<EmbeddedFile>{{"telvio/SKILL.md", "s"}}; });
  EXPECT_EQ(resolveError(FSBundle(fs, "../x")), "invalid skill fs root");
  EXPECT_EQ(resolveError(FSBundle(fs, "a//b")), "invalid skill fs root");
  EXPECT_EQ(resolveError(FSBundle(fs, "other")), "open other: file does not exist");
  EXPECT_EQ(resolveError(FilesBundle({{"a\\b", "", 0}})), "invalid skill file path: a\\b");
  EXPECT_EQ(resolveError(DirectoryBundle("/nonexistent/kelpa")), "lstat /nonexistent/kelpa: no such file or directory");
}

TEST(BundleTest, FileSystemBundleBelowItsRoot) {
  auto fs = std::make_shared<const EmbeddedFS>([] {
    return std::vector<EmbeddedFile>{{"telvio/SKILL.md", "s"},  {"telvio/references/a.md", "a"},
                                     {"telvio/.git/HEAD", "h"}, {"telvio/notes.swp", "n"},
                                     {"telvio.md", "outside"},  {"other/x.md", "x"}};
  });
  for (const char* root : {"telvio", "/telvio/", "telvio/"}) {
    auto b = ResolvedBundle::Resolve(FSBundle(fs, root));
    ASSERT_OK(b);
    EXPECT_EQ(paths(b->files), (std::vector<std::string>{"SKILL.md", "references/a.md"})) << root;
    EXPECT_EQ(b->files.Find("references/a.md")->contents, "a");
    EXPECT_EQ(b->source, "bundled");
    EXPECT_TRUE(b->source_id.empty() && b->version.empty() && b->provenance.empty());
  }
  auto whole = readFSBundleFiles(fs, "/");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 4u);  // telvio/SKILL.md, telvio/references/a.md, telvio.md, other/x.md
  EXPECT_EQ(whole->front().path, "other/x.md");
}

TEST(BundleTest, DirectoryBundleSkipsLinksAndIgnoredNames) {
  fixtures::Places at;
  const std::string dir = at.Cwd("skill");
  fixtures::Places::Write(dir + "/SKILL.md", "s");
  fixtures::Places::Write(dir + "/refs/a.md", "a");
  fixtures::Places::Write(dir + "/tool.sh", "#!/bin/sh\n");
  chmod((dir + "/tool.sh").c_str(), 0750);
  fixtures::Places::Write(dir + "/.git/config", "secret");
  fixtures::Places::Write(dir + "/.kelpa.json", "{}");
  fixtures::Places::Write(at.Cwd("outside/secret.md"), "not for the bundle");
  ASSERT_EQ(symlink(at.Cwd("outside").c_str(), (dir + "/linked-dir").c_str()), 0);
  ASSERT_EQ(symlink(at.Cwd("outside/secret.md").c_str(), (dir + "/linked.md").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);

  auto b = ResolvedBundle::Resolve(DirectoryBundle(dir));
  ASSERT_OK(b);
  EXPECT_EQ(paths(b->files), (std::vector<std::string>{"SKILL.md", "refs/a.md", "tool.sh"}));
  EXPECT_EQ(b->files.Find("tool.sh")->mode, 0750u);

  // A link standing for the whole bundle is not followed either.
  ASSERT_EQ(symlink(dir.c_str(), at.Cwd("skill-link").c_str()), 0);
  auto linked = readDirectoryBundleFiles(at.Cwd("skill-link"));
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->empty());
  if (geteuid() != 0) {
    chmod((dir + "/refs").c_str(), 0);
    EXPECT_EQ(resolveError(DirectoryBundle(dir)), "open " + dir + "/refs: permission denied");
    chmod((dir + "/refs").c_str(), 0755);
  }
}

SkillCheck check(const std::string& skill_md) {
  return validateNormalizedSkill(normalizeSkillFiles({{"SKILL.md", skill_md, 0}}).value());
}

TEST(ValidateTest, FrontMatterCases) {
  struct Case {
    std::string text;
    bool ok;
    std::string name;
  };
  const std::string desc = "description: d\n";
  const Case cases[] = {
      {"---\nname: demo\n" + desc + "---\n", true, "demo"},
      {"---\nname: demo\ndescription: >\n  folded text\n  goes on\n---\nbody", true, "demo"},
      {"---\r\nname: demo\r\n" + desc + "---\n", false, ""},
      {"---\nname: demo\n" + desc + "---", false, ""},
      {"---\nname : demo\n" + desc + "---\n", false, ""},
      {"---\nname: \"demo\"\n" + desc + "---\n", false, "\"demo\""},
      {"---\nname: first\nname: demo\n" + desc + "---\n", true, "demo"},
      {"---\n  name: demo\n" + desc + "---\n", false, ""},
      {"---\nname:demo\ndescription:d\n---\n", true, "demo"},
      {"---\nname: demo\n---\n", false, "demo"},
      {"---\nname: demo\ndescription:   \n---\n", false, "demo"},
      {"--\n", false, ""},
      {"", false, ""},
      {"name: demo\n" + desc, false, ""},
  };
  for (const Case& c : cases) {
    const SkillCheck got = check(c.text);
    EXPECT_EQ(got.ok, c.ok) << c.text;
    EXPECT_EQ(got.reason, c.ok ? "" : "invalid-frontmatter") << c.text;
    if (!c.name.empty()) {
      EXPECT_EQ(got.name, c.name) << c.text;
    }
  }
  EXPECT_EQ(check("---\nname: demo\ndescription: >\n  folded\n---\n").description, ">");
}

TEST(ValidateTest, NamesAndDescriptionLength) {
  for (const char* good : {"demo", "demo-2", "a1-b2-c3", "7"}) EXPECT_TRUE(isSkillName(good)) << good;
  for (const char* bad : {"Demo", "-demo", "demo-", "demo--x", "demo_x", "", "dé"})
    EXPECT_FALSE(isSkillName(bad)) << bad;
  const auto withDescription = [](size_t n) {
    return "---\nname: demo\ndescription: " + std::string(n, 'd') + "\n---\n";
  };
  EXPECT_TRUE(check(withDescription(1024)).ok);
  EXPECT_FALSE(check(withDescription(1025)).ok);
}

TEST(ValidateTest, SkillMdMustBeAtTheRoot) {
  EXPECT_EQ(validateNormalizedSkill(normalizeSkillFiles({}).value()).reason, "missing-skill-md");
  EXPECT_EQ(
      validateNormalizedSkill(normalizeSkillFiles({{"sub/SKILL.md", fixtures::SkillText("demo"), 0}}).value()).reason,
      "missing-skill-md");
}

TEST(ContentHashTest, PathsAndContentsCountModesDoNot) {
  auto one = normalizeSkillFiles({{"SKILL.md", "abc", 0}}).value();
  EXPECT_EQ(contentHash(one).value(), "sha256:e879d6da5911b568392565808735738b822789bd31dfe3d52e23c0fbdf67970e");
  auto executable = normalizeSkillFiles({{"SKILL.md", "abc", 0755}}).value();
  EXPECT_EQ(contentHash(executable).value(), contentHash(one).value());
  auto renamed = normalizeSkillFiles({{"SKILL.MD", "abc", 0}}).value();
  EXPECT_NE(contentHash(renamed).value(), contentHash(one).value());
  // The zero bytes keep "ab"+"c" apart from "a"+"bc".
  auto split1 = normalizeSkillFiles({{"a", "bc", 0}}).value();
  auto split2 = normalizeSkillFiles({{"ab", "c", 0}}).value();
  EXPECT_NE(contentHash(split1).value(), contentHash(split2).value());
}

}  // namespace
}  // namespace kelpa
