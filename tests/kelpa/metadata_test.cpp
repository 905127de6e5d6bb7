// The ownership file: its exact text, and what a reader makes of files it did not write.
#include "kelpa/metadata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "fixtures.h"

namespace kelpa {
namespace {

TEST(MetadataTest, KeysInOrderEmptyOnesLeftOut) {
  fixtures::Places at;
  const std::string dir = at.Cwd("skill");
  fixtures::Places::MakeDir(dir);
  Disk disk;
  ASSERT_TRUE(writeMetadata(disk, dir, {.app_id = "telvio", .skill_name = "telvio", .hash = "sha256:00"}));
  EXPECT_EQ(fixtures::Places::Read(dir + "/.kelpa.json"),
            "{\n  \"schemaVersion\": 1,\n  \"appId\": \"telvio\",\n  \"skillName\": \"telvio\",\n"
            "  \"source\": \"bundled\",\n  \"hash\": \"sha256:00\"\n}\n");
  struct stat st {};
  ASSERT_EQ(stat((dir + "/.kelpa.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0644u & ~0022u);

  const Metadata full{.schema_version = 7,
                      .app_id = "a<b>&",
                      .skill_name = "s",
                      .source = "github",
                      .hash = "h",
                      .source_id = "github:o/r/p",
                      .version = "main",
                      .provenance = {{"ref", "main"}, {"owner", "o"}}};
  EXPECT_EQ(metadataText(full),
            "{\n  \"schemaVersion\": 7,\n  \"appId\": \"a\\u003cb\\u003e\\u0026\",\n  \"skillName\": \"s\",\n"
            "  \"source\": \"github\",\n  \"hash\": \"h\",\n  \"sourceId\": \"github:o/r/p\",\n"
            "  \"version\": \"main\",\n  \"provenance\": {\n    \"owner\": \"o\",\n    \"ref\": \"main\"\n  }\n}\n");
  ASSERT_TRUE(writeMetadata(disk, dir, full));
  MetadataRead back = readMetadata(dir);
  EXPECT_TRUE(back.exists && back.parsed);
  Metadata want = full;
  want.schema_version = 1;
  EXPECT_EQ(back.metadata, want);
}

TEST(MetadataTest, WhatTheReaderMakesOfADirectory) {
  fixtures::Places at;
  const std::string dir = at.Cwd("skill");
  MetadataRead absent = readMetadata(dir);
  EXPECT_FALSE(absent.exists || absent.parsed);

  fixtures::Places::MakeDir(dir);
  EXPECT_TRUE(readMetadata(dir).exists);
  EXPECT_FALSE(readMetadata(dir).parsed);

  const std::pair<std::string, bool> cases[] = {
      {R"({"appId":"x","unknown":[1]})", true},
      {R"({})", true},
      {"null", true},
      {"{", false},
      {"[]", false},
      {R"({"appId":1})", false},
      {R"({"schemaVersion":"1"})", false},
      {R"({"schemaVersion":1.5})", false},
      {R"({"provenance":{"a":1}})", false},
      {R"({"provenance":[]})", false},
  };
  for (const auto& [text, parsed] : cases) {
    fixtures::Places::Write(dir + "/.kelpa.json", text);
    MetadataRead r = readMetadata(dir);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.parsed, parsed) << text;
  }
  fixtures::Places::Write(dir + "/.kelpa.json", R"({"appId":"other","hash":"sha256:1"})");
  EXPECT_EQ(readMetadata(dir).metadata, (Metadata{.app_id = "other", .hash = "sha256:1"}));

  // A file where the directory should be exists, without metadata.
  fixtures::Places::Write(at.Cwd("file"), "x");
  MetadataRead file = readMetadata(at.Cwd("file"));
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.parsed);
}

TEST(MetadataTest, AClaimIsOnlyASmallRegularFileInTheDirectory) {
  const std::string claim = R"({"appId":"telvio","hash":"sha256:1"})";
  struct Case {
    std::string name;
    std::function<void(const std::string& file, const std::string& elsewhere)> make;
    bool parsed;
  };
  const Case cases[] = {
      {"a regular file", [&](const std::string& f, const std::string&) { fixtures::Places::Write(f, claim); }, true},
      {"as large as allowed",
       [&](const std::string& f, const std::string&) {
         fixtures::Places::Write(f, claim + std::string(kMetadataSizeLimit - claim.size(), ' '));
       },
       true},
      {"larger",
       [&](const std::string& f, const std::string&) {
         fixtures::Places::Write(f, claim + std::string(kMetadataSizeLimit - claim.size() + 1, ' '));
       },
       false},
      // Whoever made the tree chose where the link leads: its target says nothing about the directory.
      {"a link to a claim elsewhere",
       [&](const std::string& f, const std::string& elsewhere) {
         fixtures::Places::Write(elsewhere, claim);
         std::filesystem::create_symlink(elsewhere, f);
       },
       false},
      {"a link to a claim beside it",
       [&](const std::string& f, const std::string&) {
         fixtures::Places::Write(f + ".real", claim);
         std::filesystem::create_symlink(".kelpa.json.real", f);
       },
       false},
      {"a directory", [](const std::string& f, const std::string&) { fixtures::Places::MakeDir(f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Places at;
    const std::string dir = at.Cwd("skill");
    fixtures::Places::MakeDir(dir);
    c.make(dir + "/.kelpa.json", at.Home("claim.json"));
    const MetadataRead r = readMetadata(dir);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.parsed, c.parsed);
    EXPECT_EQ(r.metadata.app_id, c.parsed ? "telvio" : "");
  }
}

}  // namespace
}  // namespace kelpa
