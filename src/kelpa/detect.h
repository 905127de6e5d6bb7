// Which agent hosts are present on this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelpa/host.h"

namespace kelpa {

/// The markers many agents share ("~/.agents", "~/.agents/skills", "~/.config/agents"): they
/// tell nothing about which agent is installed.
[[nodiscard]] bool isGenericDetectPath(std::string_view marker);

/// The hosts of the registry at `hosts_file` ("" for the built-in one) whose first marker
/// exists below `home` or `cwd` (filled by `defaults`); hosts whose first marker is generic
/// are never detected. With a scope, sorted by the scope's first directory, then by id;
/// without one, in registry order. Fails only as LoadHostSpec does.
[[nodiscard]] quarn::base::Result<std::vector<Host>> DetectHosts(const std::string& home, const std::string& cwd,
                                                                 const std::string& hosts_file, std::string_view scope);

}  // namespace kelpa
