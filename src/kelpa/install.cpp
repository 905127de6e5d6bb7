#include "kelpa/install.h"

#include <sys/stat.h>

#include <ctime>
#include <sstream>

#include "base/input.h"
#include "kelpa/metadata.h"
#include "kelpa/outcome.h"
#include "kelpa/prompts.h"
#include "kelpa/skill_check.h"
#include "kelpa/skill_writer.h"
#include "kelpa/targets.h"

namespace kelpa {
namespace {

using quarn::base::Result;

TargetResult targetResult(const TargetGroup& group) {
  TargetResult r{.skill_name = group.skill_name, .target_dir = group.target_dir};
  if (group.host_ids.size() == 1) {
    r.host_id = group.host_ids.front();
  } else {
    r.host_ids = group.host_ids;
  }
  return r;
}

bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

enum class Verdict { kInstall, kReplace, kUnchanged, kConflict };

struct Classification {
  Verdict verdict;
  std::string reason;
  LinkHop link;  ///< for "symlink-outside-scope": the link out of the scope's root
};

// What writing would do at the group's target. Only this application's own copies are
// replaced without --force; a symbolic link is never written through or replaced without it,
// nor is anything written where a link on the way leads out of the scope's root.
Classification classify(const TargetGroup& group, const std::string& app_id, const std::string& hash, bool force) {
  const std::string& target = group.target_dir;
  const MetadataRead found = readMetadata(target);
  const bool link = isSymlink(target);
  const bool ours = found.parsed && found.metadata.app_id == app_id;
  if (ours && found.metadata.hash == hash) return {Verdict::kUnchanged, "unchanged"};
  // Checked before what is at the target: the user has to see where the path leads first.
  if (group.leaves_scope && !force) return {Verdict::kConflict, "symlink-outside-scope", *group.leaves_scope};
  if (!found.exists && !link) return {Verdict::kInstall, ""};
  const char* conflict = link ? "symlink" : !found.parsed ? "unmanaged" : !ours ? "owner-mismatch" : nullptr;
  if (conflict == nullptr || force) return {Verdict::kReplace, ""};
  return {Verdict::kConflict, conflict};
}

std::string stampNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return stagingStamp(now);
}

Result<InstallReport> installOrPlan(const InstallOptions& o, bool write) {
  auto bundle = ResolvedBundle::Resolve(o.bundle);
  if (!bundle) {
    return emptyInstallReport(
        {{.reason = o.bundle.Kind() == "github" ? "bundle-resolve-failed" : "invalid-skill-bundle"}});
  }
  const SkillCheck skill = validateNormalizedSkill(bundle->files);
  if (!skill.ok) return emptyInstallReport({{.reason = skill.reason}});
  auto hash = contentHash(bundle->files);
  if (!hash) return std::unexpected(hash.error());
  auto targets = ResolveInstallTargets(o.home, o.cwd, o.hosts_file, o.agent.mode, o.agent.ids, o.scope, skill.name);
  if (!targets) return std::unexpected(targets.error());

  Disk real_disk;
  Disk& disk = o.disk != nullptr ? *o.disk : real_disk;
  const Metadata metadata{.app_id = o.app_id,
                          .skill_name = skill.name,
                          .source = bundle->source,
                          .hash = *hash,
                          .source_id = bundle->source_id,
                          .version = bundle->version,
                          .provenance = bundle->provenance};
  InstallReport report = emptyInstallReport(std::move(targets->errors));
  for (const TargetGroup& group : targets->groups) {
    TargetResult row = targetResult(group);
    const Classification c = classify(group, o.app_id, *hash, o.force);
    switch (c.verdict) {
      case Verdict::kInstall:
        if (write) QUARN_TRY(copyManagedSkill(disk, group.target_dir, bundle->files, metadata, stampNow()));
        report.installed.push_back(std::move(row));
        break;
      case Verdict::kReplace:
        if (write) {
          auto left = replaceManagedSkill(disk, group.target_dir, bundle->files, metadata, stampNow());
          if (!left) return std::unexpected(left.error());
          if (*left) report.left_behind.push_back({row, (*left)->path, (*left)->cause.Message()});
        }
        report.updated.push_back(std::move(row));
        break;
      case Verdict::kUnchanged:
        report.unchanged.push_back({std::move(row), c.reason});
        break;
      case Verdict::kConflict:
        report.conflicts.push_back({std::move(row), c.reason, c.link.link, c.link.points_to});
        break;
    }
  }
  return report;
}

}  // namespace

Result<InstallReport> PlanBundledSkill(const InstallOptions& options) { return installOrPlan(options, false); }

Result<InstallReport> InstallBundledSkill(const InstallOptions& options) { return installOrPlan(options, true); }

Result<InstallResult> RunBundledSkillInstall(InstallOptions o) {
  if (o.out == nullptr) return quarn::base::Fail("skill install: no output stream");
  std::ostream& out = *o.out;
  std::istringstream no_answers;
  // One reader for the whole run, so answers piped in together reach each prompt in turn.
  quarn::base::Input in = quarn::base::Input::ForStream(o.in != nullptr ? *o.in : no_answers);
  if (!o.stdin_tty && in.IsCharacterDevice()) o.stdin_tty = true;

  InstallResult r;
  auto scope =
      resolveWorkflowScope(in, out, o.scope, o.scope_explicit, o.prompt_scope, o.default_scope, o.yes, o.stdin_tty);
  if (!scope) return std::unexpected(scope.error());
  if (scope->failed) {
    renderSelectionErrors(out, scope->failed->errors);
    r.selection = std::move(*scope->failed);
    return r;
  }
  r.scope = scope->scope;

  auto selection = ResolveInstallSelection(o.home, o.cwd, o.hosts_file, r.scope, o.agent.mode, o.agent.ids, o.yes,
                                           o.stdin_tty, o.current_agent);
  if (!selection) return std::unexpected(selection.error());
  if (selection->action == "select-agents") {
    auto hosts = LoadHostSpec(o.hosts_file);
    if (!hosts) return std::unexpected(hosts.error());
    selection = promptAgentSelection(in, out, *selection, *hosts);
    if (!selection) return std::unexpected(selection.error());
    if (selection->host_ids.empty()) {
      r.selection = std::move(*selection);
      r.canceled = true;
      return r;
    }
  }
  r.selection = *selection;
  if (selection->action == "error") {
    renderSelectionErrors(out, selection->errors);
    return r;
  }

  InstallOptions pass = o;
  pass.scope = r.scope;
  pass.agent = {.mode = "explicit", .ids = selection->host_ids};
  auto plan = PlanBundledSkill(pass);
  if (!plan) return std::unexpected(plan.error());
  r.plan = *plan;
  if (plan->NothingToDo() || o.dry_run) {
    renderInstallSummary(out, *plan);
    renderPlanProblems(out, *plan);
    r.result = std::move(*plan);
    r.dry_run = o.dry_run;
    return r;
  }
  if (!plan->conflicts.empty() || !plan->errors.empty()) {
    // Nothing is written, and the user learns which target stands in the way and why.
    renderPlanProblems(out, *plan);
    r.result = std::move(*plan);
    r.result.installed.clear();
    r.result.updated.clear();
    return r;
  }
  renderInstallSummary(out, *plan);
  if (selection->confirm) {
    auto proceed = promptConfirmation(in, out);
    if (!proceed) return std::unexpected(proceed.error());
    if (!*proceed) {
      r.canceled = true;
      return r;
    }
  }
  auto written = InstallBundledSkill(pass);
  if (!written) return std::unexpected(written.error());
  renderLeftBehind(o.err != nullptr ? *o.err : out, *written);
  r.result = std::move(*written);
  return r;
}

}  // namespace kelpa
