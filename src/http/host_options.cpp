#include "http/host_options.h"

#include <algorithm>
#include <iterator>

namespace quarn::http {

std::vector<std::string> SecretsOf(const HostOptions& options) {
  std::vector<std::string> all = options.secrets;
  if (options.auth) std::ranges::move(options.auth->Secrets(), std::back_inserter(all));
  return all;
}

}  // namespace quarn::http
