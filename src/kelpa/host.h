// The agent host registry: which coding agents exist, their ids and their skill directories.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelpa/report.h"

namespace kelpa {

/// "user" (below the home directory) or "project" (below the working directory). The path
/// rules read every value other than "user" as "project".
using Scope = std::string;
inline constexpr std::string_view kScopeUser = "user";
inline constexpr std::string_view kScopeProject = "project";

/// One agent product.
struct Host {
  std::string id;  ///< canonical, lower case with hyphens
  std::string display_name;
  std::vector<std::string> aliases;              ///< further ids naming the same host
  std::vector<std::string> project_skills_dirs;  ///< relative to the working directory, preferred first
  std::vector<std::string> user_skills_dirs;     ///< "~/"-prefixed, preferred first; empty: project only
  std::vector<std::string> detect;               ///< presence markers; only the first counts
  std::string status;                            ///< informational
  std::vector<std::string> notes;                ///< informational

  bool operator==(const Host&) const = default;
};

/// The hosts of a registry document, in document order. An empty `path` reads the
/// built-in registry. Fails with "open <path>: <reason>" (or "read ...") when the file
/// cannot be read, and with "host registry <path>: <what is wrong>" when it is not JSON or
/// a documented key has the wrong type.
[[nodiscard]] quarn::base::Result<std::vector<Host>> LoadHostSpec(const std::string& path);

struct ResolvedHosts {
  std::vector<Host> hosts;
  std::vector<ReportError> errors;  ///< one "unknown-host" record per id nothing answers to
};

/// Mode "*": every host. Mode "" or "auto": none. Any other mode: the hosts named by `ids`
/// (exact ids or aliases, case-sensitive), each once, at the place of its first mention.
[[nodiscard]] ResolvedHosts ResolveHosts(std::string_view mode, const std::vector<std::string>& ids,
                                         const std::vector<Host>& hosts);

/// Hosts by canonical id (aliases not included).
[[nodiscard]] std::map<std::string, Host, std::less<>> hostsByID(const std::vector<Host>& hosts);
/// The hosts' ids, in order.
[[nodiscard]] std::vector<std::string> hostIDList(const std::vector<Host>& hosts);

}  // namespace kelpa
