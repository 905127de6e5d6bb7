#include "cli/command.h"

#include <algorithm>
#include <iostream>

#include "base/text.h"
#include "base/text_template.h"
#include "cli/arg_scan.h"
#include "cli/completion.h"
#include "cli/help_command.h"

namespace quarn::cli {
namespace {

// Runs a one-shot loader, cleared first so that it may use the accessors it fills in.
void runOnce(std::function<void(Command&)>& loader, const Command& cmd) {
  if (!loader) return;
  auto run = std::move(loader);
  loader = nullptr;
  run(const_cast<Command&>(cmd));
}

using base::Fail;
using base::Quote;

size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string suggestion(const Command& parent, std::string_view typed) {
  std::string best;
  size_t best_distance = 3;
  for (const auto& child : parent.Commands()) {
    if (!child->IsAvailable()) continue;
    std::string name = child->Name();
    size_t d = editDistance(base::ToLower(std::string(typed)), name);
    if (name.starts_with(typed) && !typed.empty()) d = std::min<size_t>(d, 1);
    if (d < best_distance) {
      best_distance = d;
      best = name;
    }
  }
  return best;
}

// Sets one flag as the line gives it, printing the notice of a deprecated one.
base::Status setFlag(const Command& cmd, Flag& f, std::string_view value) {
  if (auto st = f.value->Set(value); !st) return Fail(InvalidValue(value, f.name, st.error().Message()));
  f.changed = true;
  if (!f.deprecated.empty()) cmd.Err() << "Flag --" << f.name << " has been deprecated, " << f.deprecated << "\n";
  return {};
}

}  // namespace

Command::Command(std::string use_text, std::string short_help)
    : use(std::move(use_text)), short_(std::move(short_help)) {}

std::string Command::Name() const {
  size_t end = use.find(' ');
  return use.substr(0, end);
}

bool Command::HasAlias(std::string_view name) const {
  return std::find(aliases.begin(), aliases.end(), name) != aliases.end();
}

std::string Command::CommandPath() const {
  return parent_ ? parent_->CommandPath() + " " + Name() : Name();
}

std::string Command::UseLine() const {
  std::string line = parent_ ? parent_->CommandPath() + " " + use : use;
  bool has_flags = !LocalFlagsForUsage().empty() || !InheritedFlagsForUsage().empty();
  if (has_flags && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

bool Command::IsAvailable() const {
  if (hidden || !deprecated.empty()) return false;
  if (Runnable()) return true;
  const auto& children = Commands();
  return std::any_of(children.begin(), children.end(), [](const auto& c) { return c->IsAvailable(); });
}

const std::vector<std::unique_ptr<Command>>& Command::Commands() const {
  loadChildren();
  return children_;
}

void Command::loadFlags() const { runOnce(flags_loader_, *this); }

void Command::loadChildren() const { runOnce(loader_, *this); }

Command& Command::AddCommand(std::unique_ptr<Command> child) {
  loadChildren();
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<Command> Command::RemoveCommand(Command& child) {
  loadChildren();
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &child) {
      std::unique_ptr<Command> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

Command& Command::Root() { return parent_ ? parent_->Root() : *this; }
const Command& Command::Root() const { return parent_ ? parent_->Root() : *this; }

Context* Command::FindContext() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->context_) return c->context_.get();
  }
  return nullptr;
}

Command* Command::FindChild(std::string_view name) const {
  for (const auto& c : Commands()) {
    if (c->Name() == name || c->HasAlias(name)) return c.get();
  }
  return nullptr;
}

Flag* Command::LookupFlag(std::string_view name) const {
  if (Flag* f = localFlags().Lookup(name)) return f;
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (Flag* f = c->persistentFlags().Lookup(name)) return f;
  }
  return nullptr;
}

Flag* Command::LookupShorthand(char ch) const {
  if (Flag* f = localFlags().LookupShorthand(ch)) return f;
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (Flag* f = c->persistentFlags().LookupShorthand(ch)) return f;
  }
  return nullptr;
}

std::vector<const Flag*> Command::LocalFlagsForUsage() const {
  std::vector<const Flag*> out = localFlags().Visible();
  for (const Flag* f : persistentFlags().Visible()) out.push_back(f);
  std::sort(out.begin(), out.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
  return out;
}

std::vector<const Flag*> Command::InheritedFlagsForUsage() const {
  std::vector<const Flag*> out;
  for (const Command* c = parent_; c != nullptr; c = c->parent_) {
    for (const Flag* f : c->persistentFlags().Visible()) {
      if (localFlags().Lookup(f->name) == nullptr) out.push_back(f);
    }
  }
  std::sort(out.begin(), out.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });
  return out;
}

bool Command::FlagChanged(std::string_view name) const {
  const Flag* f = LookupFlag(name);
  return f != nullptr && f->changed;
}

base::Status Command::MarkFlagRequired(std::string_view name) {
  Flag* f = LookupFlag(name);
  if (f == nullptr) return Fail("no such flag -" + std::string(name));
  f->required = true;
  return {};
}

const CompleteFn* Command::FlagCompletion(std::string_view name) const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    auto it = c->flag_completions_.find(name);
    if (it != c->flag_completions_.end()) return &it->second;
  }
  return nullptr;
}

void Command::SetAnnotation(std::string key, std::string value) {
  if (auto lazy = lazy_annotations_.find(key); lazy != lazy_annotations_.end()) lazy_annotations_.erase(lazy);
  annotations_[std::move(key)] = std::move(value);
}

void Command::SetLazyAnnotation(std::string key, std::unique_ptr<const LazyAnnotation> source) {
  if (auto it = annotations_.find(key); it != annotations_.end()) annotations_.erase(it);
  lazy_annotations_[std::move(key)] = std::move(source);
}

std::optional<std::string> Command::Annotation(std::string_view key) const {
  if (auto it = annotations_.find(key); it != annotations_.end()) return it->second;
  auto lazy = lazy_annotations_.find(key);
  if (lazy == lazy_annotations_.end()) return std::nullopt;
  std::string value = lazy->second->Text();
  lazy_annotations_.erase(lazy);
  return annotations_.emplace(std::string(key), std::move(value)).first->second;
}

const LazyAnnotation* Command::PendingAnnotation(std::string_view key) const {
  auto lazy = lazy_annotations_.find(key);
  return lazy == lazy_annotations_.end() ? nullptr : lazy->second.get();
}

bool Command::HasAnnotation(std::string_view key) const {
  return annotations_.contains(key) || lazy_annotations_.contains(key);
}

std::ostream& Command::Out() const {
  if (out_) return *out_;
  return parent_ ? parent_->Out() : std::cout;
}
std::ostream& Command::Err() const {
  if (err_) return *err_;
  return parent_ ? parent_->Err() : std::cerr;
}
std::istream& Command::In() const {
  if (in_) return *in_;
  return parent_ ? parent_->In() : std::cin;
}

base::Status Command::Execute() {
  Command* executed = nullptr;
  return ExecuteC(executed);
}

base::Status Command::ExecuteC(Command*& executed) {
  if (parent_ != nullptr) return Root().ExecuteC(executed);
  std::vector<std::string> args = args_.value_or(std::vector<std::string>{});
  // Built on demand: most runs never need the completion request command.
  if (!args.empty() && args[0] == kCompleteCommandName && FindChild(kCompleteCommandName) == nullptr) {
    AddCommand(NewCompleteCommand());
  }
  if (!Commands().empty() && FindChild("help") == nullptr) AddCommand(NewHelpCommand());
  auto found = Find(args);
  if (!found) {
    executed = this;
    return Fail(found.error());
  }
  executed = found->first;
  return executed->execute(found->second);
}

base::Result<std::pair<Command*, std::vector<std::string>>> Command::Find(const std::vector<std::string>& args) {
  Command* c = this;
  std::vector<std::string> rest = args;
  // Each level reads the line anew with its own flags: the first positional word names the child.
  while (true) {
    ArgScanner scan(rest, *c);
    std::optional<ArgToken> word;
    while (auto t = scan.Next()) {
      if (t->kind == ArgKind::kTerminator) break;
      if (t->kind == ArgKind::kPositional) {
        word = t;
        break;
      }
    }
    if (!word) break;
    const std::string& name = rest[word->index];
    Command* child = c->FindChild(name);
    if (child == nullptr) {
      if (!c->Commands().empty() && !c->Runnable()) {
        std::string msg = "unknown command " + Quote(name) + " for " + Quote(c->CommandPath());
        if (std::string s = suggestion(*c, name); !s.empty()) msg += "; did you mean " + Quote(s) + "?";
        return Fail(msg);
      }
      break;
    }
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(word->index));
    c = child;
  }
  return std::make_pair(c, std::move(rest));
}

std::optional<std::string> Command::ScanFlagValue(std::string_view name) const {
  const std::vector<std::string> args = Root().args_.value_or(std::vector<std::string>{});
  const Command* c = &Root();
  ArgScanner scan(args, *c);
  std::optional<std::string> found;
  // Unknown words are stepped over; a word that names a child of the command reached so far
  // moves the lookups down to it.
  while (auto t = scan.Next()) {
    if (t->kind == ArgKind::kTerminator) break;
    if (t->kind == ArgKind::kFlag && t->value && t->flag->name == name) found = std::string(*t->value);
    if (t->kind != ArgKind::kPositional) continue;
    if (const Command* child = c->FindChild(args[t->index])) {
      c = child;
      scan.SetCommand(*c);
    }
  }
  return found;
}

void Command::InitDefaultFlags() {
  if (localFlags().Lookup("help") == nullptr) {
    std::string sh = LookupShorthand('h') == nullptr ? "h" : "";
    localFlags().Bool("help", sh, false, "help for " + Name(), &help_requested_);
  }
  if (parent_ == nullptr && !version.empty() && localFlags().Lookup("version") == nullptr) {
    std::string sh = LookupShorthand('v') == nullptr ? "v" : "";
    localFlags().Bool("version", sh, false, "version for " + Name(), &version_requested_);
  }
}

base::Result<std::vector<std::string>> Command::ParseFlags(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  ArgScanner scan(args, *this);
  while (auto t = scan.Next()) {
    switch (t->kind) {
      case ArgKind::kTerminator:
        break;
      case ArgKind::kPositional:
        positional.push_back(args[t->index]);
        break;
      case ArgKind::kUnknownFlag:
        if (!t->shorthand) return Fail("unknown flag: --" + std::string(t->name));
        return Fail("unknown shorthand flag: '" + std::string(t->name) + "' in " + args[t->index]);
      case ArgKind::kMissingValue:
        if (!t->shorthand) return Fail("flag needs an argument: --" + std::string(t->name));
        return Fail("flag needs an argument: '" + std::string(t->name) + "' in -" + std::string(t->name));
      case ArgKind::kFlag:
        QUARN_TRY(setFlag(*this, *t->flag, t->value.value_or("true")));
        break;
    }
  }
  return positional;
}

base::Status Command::checkRequiredFlags() const {
  std::vector<std::string> missing;
  auto visit = [&](const FlagSet& set) {
    for (const auto& f : set.Flags()) {
      if (f->required && !f->changed) missing.push_back(f->name);
    }
  };
  visit(localFlags());
  for (const Command* c = this; c != nullptr; c = c->parent_) visit(c->persistentFlags());
  if (missing.empty()) return {};
  std::sort(missing.begin(), missing.end());
  std::string msg = "required flag(s) ";
  for (size_t i = 0; i < missing.size(); ++i) msg += (i ? ", " : "") + Quote(missing[i]);
  return Fail(msg + " not set");
}

base::Status Command::execute(const std::vector<std::string>& arguments) {
  if (disable_flag_parsing) return run(*this, arguments);
  if (!deprecated.empty()) Err() << "Command " << Quote(Name()) << " is deprecated, " << deprecated << "\n";
  InitDefaultFlags();
  auto positional = ParseFlags(arguments);
  if (!positional) return Fail(positional.error());
  if (help_requested_) {
    Out() << HelpText();
    return {};
  }
  if (version_requested_) {
    Out() << base::RenderTemplate(version_template, {{"Use", use}, {"Name", Name()}, {"Version", version}});
    return {};
  }
  if (!Runnable()) {
    Out() << HelpText();
    return {};
  }
  if (this->args) QUARN_TRY(this->args(*this, *positional));
  QUARN_TRY(checkRequiredFlags());
  return run(*this, *positional);
}

}  // namespace quarn::cli
