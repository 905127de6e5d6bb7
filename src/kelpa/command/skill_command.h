// The `skill` command group and its `install` command, for any program that embeds kelpa.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "cli/command.h"
#include "kelpa/bundle.h"
#include "kelpa/host.h"

namespace kelpa::command {

/// What both commands install and how. Copied when the commands are built.
struct Options {
  std::string app_id;  ///< written into .kelpa.json and compared for ownership
  SkillBundle bundle;
  Scope default_scope;  ///< the scope prompt's default; "" for "user"
  std::string home;     ///< "" for $HOME
  std::string cwd;      ///< "" for the process's working directory
  std::string hosts_file;
  std::string current_agent;
  bool stdin_tty = false;       ///< treat input as interactive even when it is not a character device
  std::istream* in = nullptr;   ///< null for the command's input
  std::ostream* out = nullptr;  ///< null for the command's output
  std::ostream* err = nullptr;  ///< null for the command's error output
};

/// `skill`: a group without an action of its own, holding `install`.
[[nodiscard]] std::unique_ptr<quarn::cli::Command> NewSkillCommand(Options options);

/// `install` with --scope, --agent (repeatable), --dry-run, --yes/-y and --force; positional
/// arguments are ignored. Fails with "Invalid install flags.", the run's headline or the
/// error that stopped the run; a canceled run is no failure.
[[nodiscard]] std::unique_ptr<quarn::cli::Command> NewInstallCommand(Options options);

}  // namespace kelpa::command
