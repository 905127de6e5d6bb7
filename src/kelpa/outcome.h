// What a run prints about itself and the headline it ends with.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.h"
#include "kelpa/install.h"
#include "kelpa/report.h"

namespace kelpa {

/// One line per record: "kelpa: <reason>".
void renderSelectionErrors(std::ostream& out, const std::vector<ReportError>& errors);

/// One line per host of each installed, then each updated target:
/// "  - <skill> -> <target dir> (<host>)".
void renderInstallSummary(std::ostream& out, const InstallReport& report);

/// Why a plan cannot be written, one line per record: each conflicting target as
/// "  ! <skill> -> <target dir> (<hosts>): <reason>", with ": <link> -> <where it leads>"
/// when a link stopped it, then each error as "kelpa: <reason>" with " (<host>)" when it
/// concerns one host.
void renderPlanProblems(std::ostream& out, const InstallReport& report);

/// One warning line per old copy left beside its replacement: where the new copy is, where
/// the old one is and why it stayed.
void renderLeftBehind(std::ostream& err, const InstallReport& report);

struct WorkflowOutcome {
  bool ok = false;
  std::string kind;     ///< "ok", "canceled", "selection-error", "conflict" or "error"
  std::string message;  ///< the headline, "" for "ok"
};

/// The first that applies: canceled, a failed selection, conflicts, errors, success.
[[nodiscard]] WorkflowOutcome ClassifyInstallWorkflowExit(const InstallResult& result);

/// No error for success and for a canceled run; otherwise the headline as the error
/// ("Agent selection failed.", "Installation has conflicts.", "Installation failed.").
[[nodiscard]] quarn::base::Status InstallWorkflowError(const InstallResult& result);

}  // namespace kelpa
