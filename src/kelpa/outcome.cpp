#include "kelpa/outcome.h"

#include <ostream>

#include "base/text.h"

namespace kelpa {

void renderSelectionErrors(std::ostream& out, const std::vector<ReportError>& errors) {
  for (const ReportError& e : errors) out << "kelpa: " << e.reason << "\n";
}

void renderInstallSummary(std::ostream& out, const InstallReport& report) {
  for (const auto* rows : {&report.installed, &report.updated}) {
    for (const TargetResult& row : *rows) {
      for (const std::string& host : summaryHosts(row)) {
        out << "  - " << row.skill_name << " -> " << row.target_dir << " (" << host << ")\n";
      }
    }
  }
}

void renderPlanProblems(std::ostream& out, const InstallReport& report) {
  for (const TargetStatus& conflict : report.conflicts) {
    const TargetResult& row = conflict.target;
    out << "  ! " << row.skill_name << " -> " << row.target_dir << " (" << quarn::base::Join(summaryHosts(row), ", ")
        << "): " << conflict.reason;
    if (!conflict.link.empty()) out << ": " << conflict.link << " -> " << conflict.link_target;
    out << "\n";
  }
  for (const ReportError& e : report.errors) {
    out << "kelpa: " << e.reason;
    if (!e.host_id.empty()) out << " (" << e.host_id << ")";
    out << "\n";
  }
}

void renderLeftBehind(std::ostream& err, const InstallReport& report) {
  for (const LeftBehind& left : report.left_behind) {
    err << "Warning: " << left.target.skill_name << " is installed at " << left.target.target_dir
        << ", but its old copy could not be removed (" << left.cause << ") and is left at " << left.old_copy
        << "; you may delete it.\n";
  }
}

WorkflowOutcome ClassifyInstallWorkflowExit(const InstallResult& result) {
  if (result.canceled) return {false, "canceled", "Installation canceled."};
  if (!result.selection.errors.empty()) return {false, "selection-error", "Agent selection failed."};
  if (!result.result.conflicts.empty()) return {false, "conflict", "Installation has conflicts."};
  if (!result.result.errors.empty()) return {false, "error", "Installation failed."};
  return {true, "ok", ""};
}

quarn::base::Status InstallWorkflowError(const InstallResult& result) {
  const WorkflowOutcome outcome = ClassifyInstallWorkflowExit(result);
  if (outcome.ok || outcome.kind == "canceled") return {};
  return quarn::base::Fail(outcome.message);
}

}  // namespace kelpa
