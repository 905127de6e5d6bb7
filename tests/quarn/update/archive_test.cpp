#include "quarn/update/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/archive_builder.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::update {
namespace {

using testing::ArchiveEntry;
using testing::ArchiveFormat;
using testing::BuildArchive;
using testing::ScopedEnv;
using testing::TempDir;
using Type = ArchiveEntry::Type;

constexpr std::string_view kNew = "#!/bin/sh\necho new\n";

class ArchiveTest : public ::testing::Test {
 protected:
  // The asset as downloaded, beside (not inside) the temporary directory the update uses.
  std::string Download(ArchiveFormat format, const std::vector<ArchiveEntry>& entries) {
    testing::WriteFile(download_, BuildArchive(format, entries));
    return download_;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp_.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  TempDir tmp_;
  TempDir downloads_;
  ScopedEnv tmpdir_{"TMPDIR", tmp_.Path()};
  std::string download_ = downloads_.Join("asset");
};

TEST_F(ArchiveTest, TakesTheExecutableOutOfEachKindOfArchive) {
  struct Case {
    const char* asset;
    ArchiveFormat format;
    std::vector<ArchiveEntry> entries;
    unsigned want_mode;
  };
  const std::vector<Case> cases = {
      {"telvio_1.3.0_linux_amd64.tar.gz",
       ArchiveFormat::kTarGz,
       {{.path = "telvio_1.3.0/", .type = Type::kDirectory},
        {.path = "telvio_1.3.0/README.md", .data = "read me"},
        {.path = "telvio_1.3.0/bin/telvio", .data = std::string(kNew), .mode = 0750}},
       0750},
      {"telvio.tgz", ArchiveFormat::kTarGz, {{.path = "bin/telvio", .data = std::string(kNew), .mode = 0755}}, 0755},
      {"telvio.zip",
       ArchiveFormat::kZip,
       {{.path = "LICENSE", .data = "x"}, {.path = "telvio", .data = std::string(kNew), .mode = 0700}},
       0700},
      {"TELVIO_WINDOWS.ZIP",
       ArchiveFormat::kZip,
       {{.path = "dist/telvio.exe", .data = std::string(kNew), .mode = 0755}},
       0755},
      {"telvio.tar.gz", ArchiveFormat::kTarGz, {{.path = "./telvio", .data = std::string(kNew), .mode = 0}}, 0755},
  };
  for (const Case& c : cases) {
    auto payload = updatePayloadPath(Download(c.format, c.entries), c.asset, "telvio");
    ASSERT_OK(payload) << c.asset;
    ASSERT_TRUE(payload->has_value()) << c.asset;
    const std::string path = (*payload)->Path();
    EXPECT_TRUE(path.starts_with(tmp_.Path() + "/quarn-update-bin-")) << path;
    EXPECT_EQ(testing::ReadFile(path), kNew) << c.asset;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want_mode) << c.asset;
    payload->reset();
    EXPECT_TRUE(TempFiles().empty()) << c.asset;
  }
}

TEST_F(ArchiveTest, AnyOtherAssetIsTheExecutableItself) {
  testing::WriteFile(download_, std::string(kNew));
  for (const char* asset : {"telvio", "telvio_linux_amd64", "telvio.gz", "telvio.tar"}) {
    auto payload = updatePayloadPath(download_, asset, "telvio");
    ASSERT_TRUE(payload) << asset;
    EXPECT_FALSE(payload->has_value()) << asset;
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ArchiveTest, RefusesArchivesWithoutAnHonestExecutable) {
  struct Case {
    const char* name;
    const char* asset;
    ArchiveFormat format;
    std::vector<ArchiveEntry> entries;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"only a directory named telvio",
       "a.tgz",
       ArchiveFormat::kTarGz,
       {{.path = "telvio/", .type = Type::kDirectory}},
       "archive does not contain \"telvio\""},
      {"a link named telvio",
       "a.tar.gz",
       ArchiveFormat::kTarGz,
       {{.path = "telvio", .data = "/etc/passwd", .type = Type::kSymlink}},
       "archive does not contain \"telvio\""},
      {"a link named telvio in a zip",
       "a.zip",
       ArchiveFormat::kZip,
       {{.path = "telvio", .data = "/etc/passwd", .type = Type::kSymlink}},
       "archive does not contain \"telvio\""},
      {"another program",
       "a.zip",
       ArchiveFormat::kZip,
       {{.path = "telvio-helper", .data = "x"}},
       "archive does not contain \"telvio\""},
      {"an entry climbing out",
       "a.tar.gz",
       ArchiveFormat::kTarGz,
       {{.path = "../../telvio", .data = std::string(kNew)}},
       "a.tar.gz holds an entry with an unsafe path: \"../../telvio\""},
      {"an absolute entry",
       "a.zip",
       ArchiveFormat::kZip,
       {{.path = "/usr/local/bin/telvio", .data = std::string(kNew)}},
       "a.zip holds an entry with an unsafe path: \"/usr/local/bin/telvio\""},
      {"a climbing entry before the executable",
       "a.tgz",
       ArchiveFormat::kTarGz,
       {{.path = "x/../../etc/cron.d/job", .data = "* * * * * root sh"}, {.path = "telvio", .data = std::string(kNew)}},
       "a.tgz holds an entry with an unsafe path: \"x/../../etc/cron.d/job\""},
      {"a tar that is not compressed",
       "a.tar.gz",
       ArchiveFormat::kTar,
       {{.path = "telvio", .data = std::string(kNew)}},
       "a.tar.gz is not gzip-compressed"},
      {"a zip named as a tar.gz",
       "a.tar.gz",
       ArchiveFormat::kZip,
       {{.path = "telvio", .data = std::string(kNew)}},
       "read a.tar.gz: unrecognized archive format"},
  };
  for (const Case& c : cases) {
    auto payload = updatePayloadPath(Download(c.format, c.entries), c.asset, "telvio");
    ASSERT_FALSE(payload) << c.name;
    EXPECT_EQ(payload.error().Message(), c.want) << c.name;
    EXPECT_TRUE(TempFiles().empty()) << c.name;
  }
}

TEST_F(ArchiveTest, BombsStopAtTheLimit) {
  constexpr size_t kLimit = 1 << 20;
  struct Case {
    const char* name;
    ArchiveFormat format;
    const char* asset;
    std::vector<ArchiveEntry> entries;
  };
  const std::vector<Case> cases = {
      {"an executable unpacking beyond the limit",
       ArchiveFormat::kTarGz,
       "a.tar.gz",
       {{.path = "telvio", .zeros = 8 << 20}}},
      {"a skipped entry unpacking beyond the limit",
       ArchiveFormat::kTarGz,
       "a.tar.gz",
       {{.path = "padding", .zeros = 8 << 20}, {.path = "telvio", .data = std::string(kNew)}}},
      {"a zip entry unpacking beyond the limit", ArchiveFormat::kZip, "a.zip", {{.path = "telvio", .zeros = 8 << 20}}},
      {"a zip with many entries adding up",
       ArchiveFormat::kZip,
       "a.zip",
       {{.path = "a", .zeros = 600 << 10}, {.path = "b", .zeros = 600 << 10}, {.path = "telvio", .data = "x"}}},
  };
  for (const Case& c : cases) {
    const std::string archive = BuildArchive(c.format, c.entries);
    ASSERT_LT(archive.size(), kLimit) << c.name;
    testing::WriteFile(download_, archive);
    auto payload = updatePayloadPath(download_, c.asset, "telvio", kLimit);
    ASSERT_FALSE(payload) << c.name;
    EXPECT_EQ(payload.error().Message(), std::string(c.asset) + " unpacks to more than 1 MiB") << c.name;
    EXPECT_TRUE(TempFiles().empty()) << c.name;
  }
}

TEST_F(ArchiveTest, ATarOfEmptyEntriesCountsItsHeaders) {
  std::vector<ArchiveEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back({.path = "d" + std::to_string(i) + "/", .type = Type::kDirectory});
  entries.push_back({.path = "telvio", .data = std::string(kNew)});
  testing::WriteFile(download_, BuildArchive(ArchiveFormat::kTarGz, entries));
  auto payload = updatePayloadPath(download_, "a.tgz", "telvio", 1 << 20);
  ASSERT_FALSE(payload);
  EXPECT_EQ(payload.error().Message(), "a.tgz unpacks to more than 1 MiB");
}

TEST_F(ArchiveTest, DamagedArchivesAreReadErrors) {
  const std::string tgz = BuildArchive(ArchiveFormat::kTarGz, {{.path = "telvio", .data = std::string(64 << 10, 'x')}});
  const std::string zip = BuildArchive(ArchiveFormat::kZip, {{.path = "telvio", .data = std::string(kNew)}});
  struct Case {
    const char* asset;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut.tar.gz", tgz.substr(0, tgz.size() / 2)},
      {"cut.zip", zip.substr(0, zip.size() - 30)},
      {"noise.zip", std::string(4096, 'z')},
  };
  for (const Case& c : cases) {
    testing::WriteFile(download_, c.bytes);
    auto payload = updatePayloadPath(download_, c.asset, "telvio");
    ASSERT_FALSE(payload) << c.asset;
    EXPECT_TRUE(payload.error().Message().starts_with(std::string("read ") + c.asset + ": "))
        << payload.error().Message();
    EXPECT_TRUE(TempFiles().empty()) << c.asset;
  }
}

TEST_F(ArchiveTest, WritePayloadRemovesItsFileWhenTheSourceFails) {
  int calls = 0;
  auto payload = writeUpdatePayload(
      [&]() -> base::Result<std::string_view> {
        if (++calls == 1) return std::string_view("partial");
        return base::Fail("read telvio.tgz: truncated gzip input");
      },
      0700);
  ASSERT_FALSE(payload);
  EXPECT_EQ(payload.error().Message(), "read telvio.tgz: truncated gzip input");
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace quarn::update
