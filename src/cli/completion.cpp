#include "cli/completion.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "cli/arg_scan.h"
#include "cli/args.h"

namespace quarn::cli {
namespace {

struct Candidates {
  std::vector<std::string> lines;
  int directive = kDirectiveNoFileComp;
};

void addIfPrefix(Candidates& out, std::string_view prefix, const std::string& value, const std::string& desc) {
  if (!value.starts_with(prefix)) return;
  out.lines.push_back(desc.empty() ? value : value + "\t" + desc);
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

std::vector<const Flag*> allFlags(const Command& c) {
  std::vector<const Flag*> out = c.LocalFlagsForUsage();
  for (const Flag* f : c.InheritedFlagsForUsage()) out.push_back(f);
  return out;
}

Candidates flagValues(Command& c, const Flag& flag, std::string_view partial, std::string_view prefix) {
  Candidates out;
  const CompleteFn* fn = c.FlagCompletion(flag.name);
  if (fn == nullptr) {
    out.directive = kDirectiveDefault;
    return out;
  }
  for (const std::string& v : (*fn)(c, partial)) {
    if (v.starts_with(partial)) out.lines.push_back(std::string(prefix) + v);
  }
  return out;
}

// The flag whose value the word being completed is, when the last word before it is a flag
// that takes a value and was given none.
const Flag* awaitingValue(const Command& c, const std::vector<std::string>& words) {
  if (words.empty()) return nullptr;
  const std::vector<std::string> last = {words.back()};
  ArgScanner scan(last, c);
  std::optional<ArgToken> token;
  while (auto t = scan.Next()) token = t;
  return token && token->kind == ArgKind::kMissingValue ? token->flag : nullptr;
}

Candidates complete(Command& root, std::vector<std::string> words) {
  std::string partial = words.empty() ? "" : words.back();
  if (!words.empty()) words.pop_back();
  auto found = root.Find(words);
  if (!found) return {{}, kDirectiveError};
  Command& c = *found->first;
  c.InitDefaultFlags();
  std::vector<std::string> rest = found->second;
  (void)c.ParseFlags(rest);

  if (partial.starts_with("-")) {
    if (size_t eq = partial.find('='); eq != std::string::npos && partial.starts_with("--")) {
      const Flag* f = c.LookupFlag(partial.substr(2, eq - 2));
      if (f == nullptr) return {};
      return flagValues(c, *f, partial.substr(eq + 1), partial.substr(0, eq + 1));
    }
    Candidates out;
    for (const Flag* f : allFlags(c)) {
      if (f->changed && !f->value->IsRepeatable()) continue;
      addIfPrefix(out, partial, "--" + f->name, f->usage);
      if (partial == "-" && !f->shorthand.empty()) addIfPrefix(out, partial, "-" + f->shorthand, f->usage);
    }
    return out;
  }

  if (const Flag* f = awaitingValue(c, rest)) return flagValues(c, *f, partial, "");

  Candidates out;
  std::vector<const Command*> children;
  for (const auto& child : c.Commands()) {
    if (child->IsAvailable() || child->Name() == "help") children.push_back(child.get());
  }
  std::sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
  for (const Command* child : children) addIfPrefix(out, partial, child->Name(), firstLine(child->short_));
  if (c.complete_args) {
    for (const std::string& v : c.complete_args(c, partial)) addIfPrefix(out, partial, v, "");
  }
  for (const std::string& v : c.valid_args) addIfPrefix(out, partial, v, "");
  return out;
}

struct Shell {
  const char* name;
  const char* long_fmt;  // "{root}" stands for the tree's root name at creation
  std::string (*script)(std::string_view);
};

constexpr Shell kShells[] = {
    {"bash",
     "Generate the autocompletion script for the bash shell.\n\n"
     "The script relies on the bash-completion package; install it with your system's\n"
     "package manager if it is missing.\n\n"
     "To load completions in the current shell session:\n\n"
     "\tsource <({root} completion bash)\n\n"
     "To load completions for every new session, save the output once in\n"
     "~/.local/share/bash-completion/completions/ under the program's name.\n\n"
     "Start a new shell for the setup to take effect.\n",
     BashCompletionScript},
    {"zsh",
     "Generate the autocompletion script for the zsh shell.\n\n"
     "If shell completion is not enabled yet, enable it once with:\n\n"
     "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
     "To load completions in the current shell session:\n\n"
     "\tsource <({root} completion zsh)\n\n"
     "To load completions for every new session, save the output once in a directory\n"
     "of $fpath under the program's name with a leading underscore.\n\n"
     "Start a new shell for the setup to take effect.\n",
     ZshCompletionScript},
    {"fish",
     "Generate the autocompletion script for the fish shell.\n\n"
     "To load completions in the current shell session:\n\n"
     "\t{root} completion fish | source\n\n"
     "To load completions for every new session, save the output once in\n"
     "~/.config/fish/completions/ under the program's name with the suffix .fish.\n\n"
     "Start a new shell for the setup to take effect.\n",
     FishCompletionScript},
    {"powershell",
     "Generate the autocompletion script for powershell.\n\n"
     "To load completions in the current shell session:\n\n"
     "\t{root} completion powershell | Out-String | Invoke-Expression\n\n"
     "To load completions for every new session, add the output of the above command\n"
     "to your powershell profile.\n",
     PowerShellCompletionScript},
};

}  // namespace

std::unique_ptr<Command> NewCompleteCommand() {
  auto cmd = std::make_unique<Command>(std::string(kCompleteCommandName) + " [command-line]",
                                       "Request shell completion choices for the specified command-line");
  cmd->hidden = true;
  cmd->disable_flag_parsing = true;
  cmd->run = [](Command& self, const std::vector<std::string>& args) -> base::Status {
    Candidates c = complete(self.Root(), args);
    std::string out;
    for (const std::string& line : c.lines) out += line + "\n";
    out += ":" + std::to_string(c.directive) + "\n";
    self.Out() << out;
    return {};
  };
  return cmd;
}

void AddCompletionCommand(Command& parent) {
  const std::string root = parent.Root().Name();
  auto completion = std::make_unique<Command>("completion", "Generate the autocompletion script for the specified shell");
  completion->long_ = "Generate the autocompletion script for " + root +
                      " for the specified shell.\nSee each sub-command's help for details on how to use the "
                      "generated script.\n";
  for (const Shell& shell : kShells) {
    auto cmd = std::make_unique<Command>(shell.name, std::string("Generate the autocompletion script for ") + shell.name);
    cmd->long_ = base::ReplaceAll(shell.long_fmt, "{root}", root);
    cmd->args = ExactArgs(0);
    auto script = shell.script;
    cmd->run = [script](Command& c, const std::vector<std::string>&) -> base::Status {
      c.Out() << script(c.Root().Name());
      return {};
    };
    completion->AddCommand(std::move(cmd));
  }
  parent.AddCommand(std::move(completion));
}

}  // namespace quarn::cli
