#include "kelpa/command/skill_command.h"

#include <vector>

#include "kelpa/install.h"
#include "kelpa/install_flags.h"
#include "kelpa/outcome.h"

namespace kelpa::command {
namespace {

// The command keeps its flags' storage and its options beside it.
class InstallCommand final : public quarn::cli::Command {
 public:
  explicit InstallCommand(Options options)
      : Command("install", "Install bundled Agent Skill"), options_(std::move(options)) {
    quarn::cli::FlagSet& f = Flags();
    f.String("scope", "", "", "Install scope: user or project", &scope_);
    f.StringArray("agent", "", "Target agent id. Repeat for multiple agents. Use '*' for all.", &agents_);
    f.Bool("dry-run", "", false, "Show install plan without writing", &dry_run_);
    f.Bool("yes", "y", false, "Skip prompts and accept policy-selected targets", &yes_);
    f.Bool("force", "", false, "Overwrite unsafe target conflicts", &force_);
    run = [this](quarn::cli::Command& cmd, const std::vector<std::string>&) { return install(cmd); };
  }

 private:
  quarn::base::Status install(quarn::cli::Command& cmd) const {
    const InstallFlags flags = ParseInstallFlags(scope_, cmd.FlagChanged("scope"), agents_, yes_, dry_run_, force_);
    QUARN_TRY(InstallFlagError(flags));
    InstallOptions o;
    o.home = options_.home;
    o.cwd = options_.cwd;
    o.hosts_file = options_.hosts_file;
    o.app_id = options_.app_id;
    o.bundle = options_.bundle;
    o.stdin_tty = options_.stdin_tty;
    o.current_agent = options_.current_agent;
    o.default_scope = options_.default_scope;
    o.scope = flags.scope;
    o.scope_explicit = flags.scope_explicit;
    o.agent = flags.agent;
    o.force = flags.force;
    o.yes = flags.yes;
    o.dry_run = flags.dry_run;
    o.prompt_scope = true;
    o.in = options_.in != nullptr ? options_.in : &cmd.In();
    o.out = options_.out != nullptr ? options_.out : &cmd.Out();
    o.err = options_.err != nullptr ? options_.err : &cmd.Err();
    auto result = RunBundledSkillInstall(std::move(o));
    if (!result) return std::unexpected(result.error());
    return InstallWorkflowError(*result);
  }

  Options options_;
  std::string scope_;
  std::vector<std::string> agents_;
  bool dry_run_ = false;
  bool yes_ = false;
  bool force_ = false;
};

}  // namespace

std::unique_ptr<quarn::cli::Command> NewSkillCommand(Options options) {
  auto skill = std::make_unique<quarn::cli::Command>("skill", "Manage bundled Agent Skill");
  // Built when something looks inside the group: every other command's start-up skips it.
  skill->SetChildrenLoader(
      [options = std::move(options)](quarn::cli::Command& group) { group.AddCommand(NewInstallCommand(options)); });
  return skill;
}

std::unique_ptr<quarn::cli::Command> NewInstallCommand(Options options) {
  return std::make_unique<InstallCommand>(std::move(options));
}

}  // namespace kelpa::command
