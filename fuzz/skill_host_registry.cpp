// The skill installer's host registry file: any text is read or refused with a message, and
// the skill directories of a host read from it resolve to absolute paths.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kelpa/host.h"
#include "kelpa/host_paths.h"

using namespace quarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchDir() + "/hosts.json";
  fuzz::WriteScratchFile(path, fuzz::Text(data, size));
  auto hosts = kelpa::LoadHostSpec(path);
  if (!hosts) {
    fuzz::Check(hosts.error().Message().starts_with("host registry " + path + ": "), "a refused registry says why",
                hosts.error().Message());
    return 0;
  }
  std::vector<std::string> ids;
  for (const kelpa::Host& host : *hosts) {
    ids.push_back(host.id);
    for (std::string_view scope : {kelpa::kScopeUser, kelpa::kScopeProject}) {
      const std::string dir = kelpa::canonicalScopePath(scope, "/home/fuzz", "/work/fuzz", host);
      fuzz::Check(dir.empty() || dir.front() == '/', "a skill directory is an absolute path", dir);
    }
  }
  const kelpa::ResolvedHosts resolved = kelpa::ResolveHosts("some", ids, *hosts);
  fuzz::Check(resolved.errors.empty(), "every id of the registry resolves");
  (void)kelpa::hostsByID(*hosts);
  return 0;
}
