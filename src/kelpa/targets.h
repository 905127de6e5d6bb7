// Turning the chosen hosts into target directories, one per distinct skill directory.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "kelpa/host.h"
#include "kelpa/report.h"

namespace kelpa {

/// One directory the skill is installed into, and the hosts that read skills from it.
struct TargetGroup {
  std::vector<std::string> host_ids;  ///< in resolution order
  std::string skill_name;
  std::string target_dir;  ///< the host's skill directory joined with the skill name

  bool operator==(const TargetGroup&) const = default;
};

struct Targets {
  std::vector<TargetGroup> groups;  ///< ascending by target_dir
  std::vector<ReportError> errors;  ///< "unknown-host" records, then "unsupported-scope" ones
};

/// The targets for the agent choice (`mode` "auto" or "" detects; any other resolves `ids`)
/// in `scope`: each host's directory is the first of its candidates that exists, else its
/// first candidate. A host without a directory for the scope gets an "unsupported-scope"
/// record. Fails only as LoadHostSpec does.
[[nodiscard]] quarn::base::Result<Targets> ResolveInstallTargets(const std::string& home, const std::string& cwd,
                                                                 const std::string& hosts_file, const std::string& mode,
                                                                 const std::vector<std::string>& ids,
                                                                 const Scope& scope, const std::string& skill_name);

}  // namespace kelpa
