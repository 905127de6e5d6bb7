// Turning the chosen hosts into target directories, one per distinct skill directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kelpa/host.h"
#include "kelpa/report.h"
#include "kelpa/resolve_path.h"

namespace kelpa {

/// One directory the skill is installed into, and the hosts that read skills from it.
struct TargetGroup {
  std::vector<std::string> host_ids;  ///< in resolution order
  std::string skill_name;
  /// The host's skill directory joined with the skill name, the links on the way to it
  /// followed: what is read, written and shown (a link at the target itself is not followed).
  std::string target_dir;
  /// The link on the way that leads out of the scope's root (the home directory for "user",
  /// the working directory for "project"), when the target ends up outside it.
  std::optional<LinkHop> leaves_scope;

  bool operator==(const TargetGroup&) const = default;
};

struct Targets {
  std::vector<TargetGroup> groups;  ///< ascending by target_dir
  std::vector<ReportError> errors;  ///< "unknown-host" records, then "unsupported-scope" ones
};

/// The targets for the agent choice (`mode` "auto" or "" detects; any other resolves `ids`)
/// in `scope`: each host's directory is the first of its candidates that exists, else its
/// first candidate. Hosts whose directories lead to the same place share a group. A host
/// without a directory for the scope gets an "unsupported-scope" record. Fails only as
/// LoadHostSpec does.
[[nodiscard]] quarn::base::Result<Targets> ResolveInstallTargets(const std::string& home, const std::string& cwd,
                                                                 const std::string& hosts_file, const std::string& mode,
                                                                 const std::vector<std::string>& ids,
                                                                 const Scope& scope, const std::string& skill_name);

}  // namespace kelpa
