// One skill installation from start to end: scope, agents, plan, confirmation, writing.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "base/error.h"
#include "kelpa/bundle.h"
#include "kelpa/disk.h"
#include "kelpa/host.h"
#include "kelpa/install_flags.h"
#include "kelpa/report.h"
#include "kelpa/selection.h"

namespace kelpa {

struct InstallOptions {
  std::string home;        ///< "" for $HOME
  std::string cwd;         ///< "" for the process's working directory
  std::string hosts_file;  ///< "" for the built-in registry
  std::string app_id;      ///< written into the metadata; decides what this application owns
  SkillBundle bundle;
  Scope scope;
  AgentSelector agent;
  bool force = false;  ///< replace directories that are not this application's
  bool yes = false;    ///< never ask
  bool dry_run = false;
  bool stdin_tty = false;  ///< treat input as interactive; also set when it is a character device
  std::string current_agent;
  Scope default_scope;  ///< the scope prompt's default; "" for "user"
  bool scope_explicit = false;
  bool prompt_scope = false;    ///< ask for the scope when it was not given
  std::istream* in = nullptr;   ///< answers; null: none (end of input at once)
  std::ostream* out = nullptr;  ///< prompts, reasons and the summary; required
  std::ostream* err = nullptr;  ///< warnings about a finished install; null: they go to `out`
  Disk* disk = nullptr;         ///< the writes; null for the real file system
};

struct InstallResult {
  InstallSelection selection;  ///< the final one
  Scope scope;                 ///< "" when scope resolution failed
  InstallReport plan;          ///< the planning pass
  InstallReport result;        ///< what was done (or, after a failed plan, what stopped it)
  bool canceled = false;
  bool dry_run = false;
};

/// Runs one installation. Reasons of a failed selection, the prompts and the summary go to
/// `out`, and a warning for each old copy left behind to `err`. Fails with the registry's
/// error, a read error on `in`, or the first file-system error while writing; everything
/// else is reported in the result.
[[nodiscard]] quarn::base::Result<InstallResult> RunBundledSkillInstall(InstallOptions options);

/// The planning pass: what writing would do, with nothing written.
[[nodiscard]] quarn::base::Result<InstallReport> PlanBundledSkill(const InstallOptions& options);
/// The writing pass: classifies every target again and writes; stops at the first failure.
[[nodiscard]] quarn::base::Result<InstallReport> InstallBundledSkill(const InstallOptions& options);

}  // namespace kelpa
