// Shared pieces of the installer's tests: a home and a working directory, a small skill.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kelpa/bundle.h"
#include "support/temp_dir.h"

namespace kelpa::fixtures {

/// A fresh home directory and working directory side by side in one temporary directory.
class Places {
 public:
  Places() {
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(Cwd());
  }
  [[nodiscard]] std::string Home(const std::string& rel = "") const { return below("home", rel); }
  [[nodiscard]] std::string Cwd(const std::string& rel = "") const { return below("work", rel); }

  static void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }
  /// Writes a file, creating its parents.
  static void Write(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    quarn::testing::WriteFile(path, data);
  }
  static std::string Read(const std::string& path) { return quarn::testing::ReadFile(path); }

 private:
  [[nodiscard]] std::string below(const std::string& dir, const std::string& rel) const {
    return dir_.Join(dir) + (rel.empty() ? "" : "/" + rel);
  }
  quarn::testing::TempDir dir_;
};

inline std::string SkillText(const std::string& name) {
  return "---\nname: " + name + "\ndescription: A skill for tests.\n---\n\n# " + name + "\n";
}

/// A valid skill with a reference file below a directory.
inline std::vector<SkillFile> DemoSkill(const std::string& name = "demo", const std::string& reference = "ref\n") {
  return {{"SKILL.md", SkillText(name), 0644}, {"references/guide.md", reference, 0644}};
}

}  // namespace kelpa::fixtures
