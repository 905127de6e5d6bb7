// The skill installer's bundles: lines up to the first empty one are file paths, the rest is
// SKILL.md. Every path that survives normalisation stays inside the bundle, and the front
// matter is read or refused without a crash.
#include <string>
#include <vector>

#include "base/text.h"
#include "fuzz_input.h"
#include "kelpa/bundle_normalize.h"
#include "kelpa/skill_check.h"

using namespace quarn;

namespace {

bool staysInside(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  for (const std::string& element : base::Split(path, "/")) {
    if (element.empty() || element == "." || element == "..") return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  std::vector<kelpa::SkillFile> files;
  while (!text.empty()) {
    auto [path, rest] = fuzz::FirstLine(text);
    text = rest;
    if (path.empty()) break;
    files.push_back({.path = std::string(path), .contents = std::string(path), .mode = path.size() % 2 ? 0755u : 0u});
  }
  files.push_back({.path = "SKILL.md", .contents = std::string(text), .mode = 0644});
  (void)kelpa::parseFrontmatter(text);

  auto normalized = kelpa::normalizeSkillFiles(std::move(files));
  if (!normalized) return 0;
  for (const kelpa::SkillFile& file : normalized->files) {
    fuzz::Check(staysInside(file.path), "a kept path stays inside the bundle", file.path);
  }
  const kelpa::SkillCheck check = kelpa::validateNormalizedSkill(*normalized);
  if (check.ok) fuzz::Check(kelpa::isSkillName(check.name), "a valid skill has a skill name", check.name);
  fuzz::Check(kelpa::contentHash(*normalized).has_value(), "a normalised bundle has a content hash");
  return 0;
}
