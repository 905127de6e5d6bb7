// Shell completion: the hidden request command and the per-shell script commands.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace quarn::cli {

inline constexpr std::string_view kCompleteCommandName = "__complete";

/// Completion directives, a bitmask printed as the last line ":<n>".
enum Directive : int {
  kDirectiveDefault = 0,
  kDirectiveError = 1,
  kDirectiveNoSpace = 2,
  kDirectiveNoFileComp = 4,
};

/// The hidden `__complete <words...> <partial>` command the shell scripts call: prints one
/// candidate per line ("value\tdescription") and then ":<directive>".
std::unique_ptr<Command> NewCompleteCommand();

/// Adds `completion` with bash, zsh, fish and powershell children under `parent`. The help
/// texts name the root of the tree `parent` belongs to at this moment.
void AddCompletionCommand(Command& parent);

/// The script for one shell, completing the program `program`.
std::string BashCompletionScript(std::string_view program);
std::string ZshCompletionScript(std::string_view program);
std::string FishCompletionScript(std::string_view program);
std::string PowerShellCompletionScript(std::string_view program);

}  // namespace quarn::cli
