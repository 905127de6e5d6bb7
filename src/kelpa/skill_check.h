// What makes a bundle a skill (SKILL.md with a name and a description) and its content hash.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/error.h"
#include "kelpa/bundle.h"

namespace kelpa {

/// Lower-case letters and digits in runs joined by single hyphens ("demo-2").
[[nodiscard]] bool isSkillName(std::string_view name);

/// One entry per line holding ":": the key is the text before the first ":" exactly as
/// written, the value the rest without surrounding white space; later keys win. No YAML
/// quoting, folding or nesting is read.
[[nodiscard]] std::map<std::string, std::string, std::less<>> parseFrontmatter(std::string_view text);

struct SkillCheck {
  bool ok = false;
  std::string name;         ///< the skill's directory name
  std::string description;  ///< read, not used further
  std::string reason;       ///< on failure: "missing-skill-md" or "invalid-frontmatter"
};

/// Checks that the bundle has SKILL.md at its root, opened by "---\n" and a front matter
/// closed by "\n---\n", naming a skill (isSkillName) with a description of 1 to 1024 bytes.
[[nodiscard]] SkillCheck validateNormalizedSkill(const NormalizedFiles& files);

/// "sha256:" and the hex digest of each file's path, a zero byte, its contents and a zero
/// byte, in path order. Modes do not count. Fails as base::Sha256Hex does.
[[nodiscard]] quarn::base::Result<std::string> contentHash(const NormalizedFiles& files);

}  // namespace kelpa
