// The installer's end-to-end fixture: build/telvio run in a temporary home and working
// directory, and what an installed copy must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/sha256.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace quarn::testing {

inline constexpr const char* kSkillBundleFiles[] = {"SKILL.md", "agents/openai.yaml", "references/catalog.md",
                                                    "references/modules/telvio.md"};

class SkillInstall : public ::testing::Test {
 protected:
  SkillInstall() {
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(cwd());
  }
  std::string home(const std::string& rel = "") const { return dir_.Join("home") + (rel.empty() ? "" : "/" + rel); }
  std::string cwd(const std::string& rel = "") const { return dir_.Join("work") + (rel.empty() ? "" : "/" + rel); }
  std::vector<std::string> env() const { return {"HOME=" + home()}; }

  // build/telvio in the working directory, with `redirect` applied to its descriptors
  // ("</dev/null", ">/dev/full"), started by `launcher_` when it is set.
  ProcessResult run(std::vector<std::string> args, const std::string& input = "", const std::string& redirect = "") {
    std::vector<std::string> argv = launcher_;
    argv.insert(argv.end(), {"sh", "-c", "cd \"$0\" && exec \"$@\" " + redirect, cwd(), TelvioBinary()});
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, input, env());
  }
  static std::string line(const std::string& dir, const std::string& host) {
    return "  - telvio -> " + dir + " (" + host + ")\n";
  }
  // Every path below `dir`, relative to it.
  static std::vector<std::string> tree(const std::string& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      out.push_back(std::filesystem::relative(e.path(), dir));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The content hash of an installed skill computed afresh from its files.
  static std::string hashOf(const std::string& dir) {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.is_regular_file() && e.path().filename() != ".kelpa.json")
        paths.push_back(std::filesystem::relative(e.path(), dir));
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> contents;
    for (const auto& p : paths) contents.push_back(ReadFile(dir + "/" + p));
    std::vector<std::string_view> pieces;
    for (size_t i = 0; i < paths.size(); ++i)
      pieces.insert(pieces.end(), {paths[i], {"\0", 1}, contents[i], {"\0", 1}});
    return "sha256:" + base::Sha256Hex(pieces).value();
  }
  void expectInstalled(const std::string& dir) const {
    for (const char* f : kSkillBundleFiles)
      EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + f)) << dir << "/" << f;
    EXPECT_EQ(ReadFile(dir + "/.kelpa.json"),
              "{\n  \"schemaVersion\": 1,\n  \"appId\": \"telvio\",\n"
              "  \"skillName\": \"telvio\",\n  \"source\": \"bundled\",\n"
              "  \"hash\": \"" +
                  hashOf(dir) + "\"\n}\n");
  }

  TempDir dir_;
  std::vector<std::string> launcher_;  ///< words before the program, such as a bound on its time
};

}  // namespace quarn::testing
