#include "kelpa/skill_check.h"

#include <regex>
#include <vector>

#include "base/sha256.h"
#include "base/text.h"

namespace kelpa {

bool isSkillName(std::string_view name) {
  // Built on first use rather than at start-up, which every command pays for.
  static const std::regex pattern("^[a-z0-9]+(-[a-z0-9]+)*$");
  return std::regex_match(name.begin(), name.end(), pattern);
}

std::map<std::string, std::string, std::less<>> parseFrontmatter(std::string_view text) {
  std::map<std::string, std::string, std::less<>> out;
  for (const std::string& line : quarn::base::Split(text, "\n")) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    out[line.substr(0, colon)] = std::string(quarn::base::TrimSpace(std::string_view(line).substr(colon + 1)));
  }
  return out;
}

SkillCheck validateNormalizedSkill(const NormalizedFiles& files) {
  SkillCheck out;
  const SkillFile* skill = files.Find("SKILL.md");
  if (skill == nullptr) {
    out.reason = "missing-skill-md";
    return out;
  }
  out.reason = "invalid-frontmatter";
  const std::string_view text = skill->contents;
  if (!text.starts_with("---\n")) return out;
  const size_t close = text.find("\n---\n", 4);
  if (close == std::string_view::npos) return out;
  const auto fields = parseFrontmatter(text.substr(4, close - 4));
  if (auto it = fields.find("name"); it != fields.end()) out.name = it->second;
  if (auto it = fields.find("description"); it != fields.end()) out.description = it->second;
  if (!isSkillName(out.name) || out.description.empty() || out.description.size() > 1024) return out;
  out.ok = true;
  out.reason.clear();
  return out;
}

quarn::base::Result<std::string> contentHash(const NormalizedFiles& files) {
  static constexpr std::string_view kZero("\0", 1);
  std::vector<std::string_view> pieces;
  for (const SkillFile& f : files.files) {
    pieces.insert(pieces.end(), {f.path, kZero, f.contents, kZero});
  }
  auto hex = quarn::base::Sha256Hex(pieces);
  if (!hex) return std::unexpected(hex.error());
  return "sha256:" + *hex;
}

}  // namespace kelpa
