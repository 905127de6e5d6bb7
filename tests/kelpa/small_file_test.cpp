// Reading a small file that may be a link, a device or too large.
#include "kelpa/small_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixtures.h"

namespace kelpa {
namespace {

namespace fs = std::filesystem;

TEST(SmallFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  struct Case {
    std::string name;
    std::function<void(const std::string& path, const std::string& beside)> make;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"empty", [](const std::string& p, const std::string&) { fixtures::Places::Write(p, ""); }, ""},
      {"at the limit", [](const std::string& p, const std::string&) { fixtures::Places::Write(p, "12345678"); },
       "12345678"},
      {"over the limit", [](const std::string& p, const std::string&) { fixtures::Places::Write(p, "123456789"); },
       std::nullopt},
      {"a link to a small file",
       [](const std::string& p, const std::string& beside) {
         fixtures::Places::Write(beside, "1");
         fs::create_symlink(beside, p);
       },
       std::nullopt},
      {"a link to a device", [](const std::string& p, const std::string&) { fs::create_symlink("/dev/null", p); },
       std::nullopt},
      {"a directory", [](const std::string& p, const std::string&) { fixtures::Places::MakeDir(p); }, std::nullopt},
      {"nothing", [](const std::string&, const std::string&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Places at;
    const std::string path = at.Cwd("file");
    c.make(path, at.Home("beside"));
    EXPECT_EQ(readSmallRegularFile(path, 8), c.want);
  }
  EXPECT_EQ(readSmallRegularFile("/dev/null", 8), std::nullopt);
}

}  // namespace
}  // namespace kelpa
