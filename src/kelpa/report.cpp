#include "kelpa/report.h"

namespace kelpa {

InstallReport emptyInstallReport(std::vector<ReportError> errors) {
  InstallReport r;
  r.errors = std::move(errors);
  return r;
}

std::vector<std::string> summaryHosts(const TargetResult& target) {
  if (!target.host_id.empty()) return {target.host_id};
  return target.host_ids;
}

}  // namespace kelpa
