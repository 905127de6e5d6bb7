#include "quarn/version.h"

namespace quarn {
namespace {

Version g_defaults{"dev", "none", "unknown"};
BuildMetadata g_metadata;

}  // namespace

std::string Version::String() const { return version + " (" + commit + ", " + date + ")"; }

void SetVersionDefaults(const std::string& version, const std::string& commit, const std::string& date) {
  if (!version.empty()) g_defaults.version = version;
  if (!commit.empty()) g_defaults.commit = commit;
  if (!date.empty()) g_defaults.date = date;
}

void SetBuildMetadata(const BuildMetadata& metadata) { g_metadata = metadata; }

Version VersionDefaults() { return g_defaults; }

Version VersionInfo() { return ResolveVersion(g_defaults, g_metadata); }

Version ResolveVersion(Version v, const BuildMetadata& m) {
  if (!m.present) return v;
  if (v.version == "dev") {
    std::string mv = m.module_version;
    if (mv.ends_with("+dirty")) mv.resize(mv.size() - 6);
    if (!mv.empty() && mv != "(devel)") v.version = mv;
  }
  if (v.commit == "none" && !m.revision.empty()) v.commit = m.revision + (m.modified ? "+dirty" : "");
  if (v.date == "unknown" && !m.commit_time.empty()) v.date = m.commit_time;
  return v;
}

}  // namespace quarn
