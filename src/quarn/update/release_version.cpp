#include "quarn/update/release_version.h"

#include <tuple>

#include "base/number.h"
#include "base/text.h"

namespace quarn::update {

std::string cleanVersion(std::string_view text) {
  text = base::TrimSpace(text);
  if (text.starts_with('v')) text.remove_prefix(1);
  return std::string(text);
}

std::optional<ReleaseVersion> parseVersion(std::string_view text) {
  const std::string clean = cleanVersion(text);
  std::string_view core = clean;
  ReleaseVersion v;
  if (const size_t dash = core.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
  }
  int64_t* parts[] = {&v.major, &v.minor, &v.patch};
  size_t count = 0;
  for (const std::string& piece : base::Split(core, ".")) {
    if (count == 3) return std::nullopt;
    const auto value = base::ParseDecimalInt64(piece);
    if (!value) return std::nullopt;
    *parts[count++] = *value;
  }
  return v;
}

base::Result<int> compareVersions(std::string_view current, std::string_view latest) {
  const auto cur = parseVersion(current);
  if (!cur) {
    return base::Fail("current version " + base::Quote(current) +
                      " cannot be compared; build with a release version (RunOptions.version) to enable update");
  }
  const auto last = parseVersion(latest);
  if (!last) return base::Fail("latest version " + base::Quote(latest) + " cannot be compared");
  const auto core = [](const ReleaseVersion& v) { return std::tie(v.major, v.minor, v.patch); };
  if (core(*cur) != core(*last)) return core(*cur) < core(*last) ? -1 : 1;
  if (cur->pre_release == last->pre_release) return 0;
  if (last->pre_release.empty()) return -1;
  if (cur->pre_release.empty()) return 1;
  return cur->pre_release < last->pre_release ? -1 : 1;
}

}  // namespace quarn::update
