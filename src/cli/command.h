// A command of the tree: texts, flags, children, run handler, and the execute order.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/flag_set.h"

namespace quarn::cli {

class Command;

using RunFn = std::function<base::Status(Command& cmd, const std::vector<std::string>& args)>;
/// Validates positional arguments; see args.h for the stock checks.
using ArgsFn = std::function<base::Status(const Command& cmd, const std::vector<std::string>& args)>;
/// Candidate values for a flag or positional argument being completed.
using CompleteFn = std::function<std::vector<std::string>(Command& cmd, std::string_view to_complete)>;

struct Group {
  std::string id;
  std::string title;
};

/// The source of an annotation that is computed on first read.
class LazyAnnotation {
 public:
  virtual ~LazyAnnotation() = default;
  [[nodiscard]] virtual std::string Text() const = 0;
};

/// What one run hands from the root to every command: the application derives from it and
/// sets it on the root; commands find it with FindContext.
class Context {
 public:
  virtual ~Context() = default;
};

class Command {
 public:
  Command() = default;
  Command(std::string use, std::string short_help);
  /// Commands are extended by owners that keep their flag storage beside them.
  virtual ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Texts and marks, set freely before execution.
  std::string use;
  std::vector<std::string> aliases;
  std::string short_;
  std::string long_;
  std::string example;
  std::string group_id;
  bool hidden = false;
  std::string deprecated;  // non-empty: still runs, prints this notice on stderr
  std::string version;     // root only: enables the version flag
  std::string version_template = "{{.Use}} {{.Version}}\n";
  RunFn run;
  ArgsFn args;
  std::vector<std::string> valid_args;
  /// Hand every argument to the run handler untouched (no flag parsing, no help flag).
  bool disable_flag_parsing = false;

  /// First word of `use`.
  [[nodiscard]] std::string Name() const;
  [[nodiscard]] bool HasAlias(std::string_view name) const;
  /// Root's name followed by each ancestor's name down to this one.
  [[nodiscard]] std::string CommandPath() const;
  [[nodiscard]] std::string UseLine() const;
  [[nodiscard]] bool Runnable() const { return static_cast<bool>(run); }
  [[nodiscard]] bool IsAvailable() const;

  Command& AddCommand(std::unique_ptr<Command> child);
  /// Detaches and returns the child, or nullptr.
  std::unique_ptr<Command> RemoveCommand(Command& child);
  [[nodiscard]] const std::vector<std::unique_ptr<Command>>& Commands() const;
  /// Defers building the children until something first looks at them, so a run that never
  /// visits this command does not pay for its subtree.
  void SetChildrenLoader(std::function<void(Command&)> loader) { loader_ = std::move(loader); }
  [[nodiscard]] Command* Parent() const { return parent_; }
  [[nodiscard]] Command& Root();
  [[nodiscard]] const Command& Root() const;
  /// Direct child by name or alias.
  [[nodiscard]] Command* FindChild(std::string_view name) const;

  void AddGroup(Group group) { groups_.push_back(std::move(group)); }
  [[nodiscard]] const std::vector<Group>& Groups() const { return groups_; }

  FlagSet& Flags() { return localFlags(); }
  FlagSet& PersistentFlags() { return persistentFlags(); }
  [[nodiscard]] const FlagSet& Flags() const { return localFlags(); }
  [[nodiscard]] const FlagSet& PersistentFlags() const { return persistentFlags(); }
  /// Registers the command's flags on first use: for commands built in bulk (one per operation)
  /// whose flags most runs never look at.
  void SetFlagsLoader(std::function<void(Command&)> loader) { flags_loader_ = std::move(loader); }
  /// A flag this command accepts: local, own persistent, or inherited.
  [[nodiscard]] Flag* LookupFlag(std::string_view name) const;
  [[nodiscard]] Flag* LookupShorthand(char c) const;
  /// Visible local and own persistent flags, by name.
  [[nodiscard]] std::vector<const Flag*> LocalFlagsForUsage() const;
  /// Visible persistent flags of the ancestors, by name.
  [[nodiscard]] std::vector<const Flag*> InheritedFlagsForUsage() const;
  /// Whether the flag was given on the command line.
  [[nodiscard]] bool FlagChanged(std::string_view name) const;
  /// Marks a flag as framework-checked required; fails when no such flag exists.
  base::Status MarkFlagRequired(std::string_view name);

  void RegisterFlagCompletion(std::string name, CompleteFn fn) { flag_completions_[std::move(name)] = std::move(fn); }
  [[nodiscard]] const CompleteFn* FlagCompletion(std::string_view name) const;
  CompleteFn complete_args;

  void SetAnnotation(std::string key, std::string value);
  /// An annotation computed on first read, so building the tree stays cheap.
  void SetLazyAnnotation(std::string key, std::unique_ptr<const LazyAnnotation> source);
  [[nodiscard]] std::optional<std::string> Annotation(std::string_view key) const;
  /// The source of an annotation that nobody has read yet, else null: a reader that knows the
  /// source's type may take what it needs from it without the text.
  [[nodiscard]] const LazyAnnotation* PendingAnnotation(std::string_view key) const;
  [[nodiscard]] bool HasAnnotation(std::string_view key) const;

  /// Sets the context of the runs of this command and its subtree.
  void SetContext(std::shared_ptr<Context> context) { context_ = std::move(context); }
  /// The nearest context set on this command or an ancestor; null when none is.
  [[nodiscard]] Context* FindContext() const;

  /// Keeps flag storage that lives outside the command alive as long as the command.
  void KeepAlive(std::shared_ptr<void> storage) { kept_.push_back(std::move(storage)); }

  // Streams and arguments; unset ones come from the root, then the process.
  void SetArgs(std::vector<std::string> args) { args_ = std::move(args); }
  /// The arguments given with SetArgs; none when none were given.
  [[nodiscard]] std::vector<std::string> Args() const { return args_.value_or(std::vector<std::string>{}); }
  void SetOut(std::ostream* out) { out_ = out; }
  void SetErr(std::ostream* err) { err_ = err; }
  void SetIn(std::istream* in) { in_ = in; }
  [[nodiscard]] std::ostream& Out() const;
  [[nodiscard]] std::ostream& Err() const;
  [[nodiscard]] std::istream& In() const;

  /// Finds the command the arguments name, parses its flags and runs it. Errors are returned,
  /// never printed.
  base::Status Execute();
  /// Like Execute, and tells which command ran (or failed).
  base::Status ExecuteC(Command*& executed);

  /// Walks the arguments down the tree; returns the deepest command and the remaining arguments.
  base::Result<std::pair<Command*, std::vector<std::string>>> Find(const std::vector<std::string>& args);
  /// The value that the root's arguments give flag `name` at its last occurrence, read without
  /// parsing: unknown words are stepped over, so it is found even on a line that fails to
  /// parse. nullopt when the line does not set the flag.
  [[nodiscard]] std::optional<std::string> ScanFlagValue(std::string_view name) const;
  /// Parses flags in order; flags parsed before an error keep their values.
  base::Result<std::vector<std::string>> ParseFlags(const std::vector<std::string>& args);

  [[nodiscard]] std::string HelpText() const;
  [[nodiscard]] std::string UsageText() const;
  /// Adds -h/--help (and --version on the root) unless the names are taken.
  void InitDefaultFlags();

 private:
  base::Status execute(const std::vector<std::string>& arguments);
  base::Status checkRequiredFlags() const;

  Command* parent_ = nullptr;
  void loadChildren() const;

  mutable std::vector<std::unique_ptr<Command>> children_;
  mutable std::function<void(Command&)> loader_;
  std::vector<Group> groups_;
  void loadFlags() const;
  FlagSet& localFlags() const {
    loadFlags();
    return local_flags_;
  }
  FlagSet& persistentFlags() const {
    loadFlags();
    return persistent_flags_;
  }

  mutable std::function<void(Command&)> flags_loader_;
  mutable FlagSet local_flags_;
  mutable FlagSet persistent_flags_;
  std::map<std::string, CompleteFn, std::less<>> flag_completions_;
  mutable std::map<std::string, std::string, std::less<>> annotations_;
  mutable std::map<std::string, std::unique_ptr<const LazyAnnotation>, std::less<>> lazy_annotations_;
  std::optional<std::vector<std::string>> args_;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  std::istream* in_ = nullptr;
  std::vector<std::shared_ptr<void>> kept_;
  std::shared_ptr<Context> context_;
  bool help_requested_ = false;
  bool version_requested_ = false;
};

}  // namespace quarn::cli
