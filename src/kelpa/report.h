// The installer's records of what happened to each target and of what stopped it.
#pragma once

#include <string>
#include <vector>

namespace kelpa {

/// One problem that stops an install. Only `reason` is always set; the other fields say
/// which input it concerns.
struct ReportError {
  std::string agent;
  std::string flag;
  std::string host_id;
  std::string reason;
  std::string scope;
  std::string skill_name;
  std::string value;

  bool operator==(const ReportError&) const = default;
};

/// One target directory. `host_id` is set when a single host reads skills from it,
/// `host_ids` when two or more share it.
struct TargetResult {
  std::string host_id;
  std::vector<std::string> host_ids;
  std::string skill_name;
  std::string target_dir;

  bool operator==(const TargetResult&) const = default;
};

/// A target that was left alone, and why ("unchanged", "unmanaged", "owner-mismatch", ...).
struct TargetStatus {
  TargetResult target;
  std::string reason;
  /// For "symlink-outside-scope": the link on the way that leads out of the scope's root,
  /// and where it leads.
  std::string link;
  std::string link_target;

  bool operator==(const TargetStatus&) const = default;
};

/// A target whose new copy is in place while its old copy, which could not be removed, is
/// still beside it.
struct LeftBehind {
  TargetResult target;
  std::string old_copy;  ///< the directory the old copy was moved to
  std::string cause;     ///< why removing it failed

  bool operator==(const LeftBehind&) const = default;
};

/// The outcome of one planning or writing pass.
struct InstallReport {
  std::vector<TargetResult> installed;
  std::vector<TargetResult> updated;
  std::vector<TargetStatus> unchanged;
  std::vector<TargetStatus> conflicts;
  std::vector<ReportError> errors;
  std::vector<LeftBehind> left_behind;  ///< among the updated targets; writing passes only

  /// Whether the pass has nothing to write and nothing to report.
  [[nodiscard]] bool NothingToDo() const {
    return installed.empty() && updated.empty() && conflicts.empty() && errors.empty();
  }
};

/// A report with only the given errors.
[[nodiscard]] InstallReport emptyInstallReport(std::vector<ReportError> errors = {});

/// The hosts of a summary row: its single host, or the hosts sharing its directory.
[[nodiscard]] std::vector<std::string> summaryHosts(const TargetResult& target);

}  // namespace kelpa
