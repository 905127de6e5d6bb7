#include "kelpa/bundle_normalize.h"

#include <algorithm>
#include <set>

namespace kelpa {

using quarn::base::Fail;
using quarn::base::Result;

bool skipName(std::string_view name) {
  return name == ".git" || name == ".kelpa.json" || name == ".DS_Store" || name.ends_with(".swp") ||
         name.ends_with("~");
}

Result<bool> normalizeBundlePath(std::string_view path) {
  const auto invalid = [&] { return Fail("invalid skill file path: " + std::string(path)); };
  if (path.empty() || path.find('\\') != std::string_view::npos || path.front() == '/' ||
      (path.size() > 1 && path[1] == ':')) {
    return invalid();
  }
  for (std::string_view rest = path;;) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return invalid();
    if (skipName(segment)) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

Result<NormalizedFiles> normalizeSkillFiles(std::vector<SkillFile> files) {
  NormalizedFiles out;
  std::set<std::string, std::less<>> seen;
  for (SkillFile& f : files) {
    auto keep = normalizeBundlePath(f.path);
    if (!keep) return std::unexpected(keep.error());
    if (!*keep) continue;
    if (!seen.insert(f.path).second) return Fail("duplicate skill file: " + f.path);
    f.mode &= 0777;
    if (f.mode == 0) f.mode = 0644;
    out.files.push_back(std::move(f));
  }
  std::sort(out.files.begin(), out.files.end(), [](const SkillFile& a, const SkillFile& b) { return a.path < b.path; });
  for (size_t i = 0; i < out.files.size(); ++i) out.index.emplace(out.files[i].path, i);
  return out;
}

}  // namespace kelpa
