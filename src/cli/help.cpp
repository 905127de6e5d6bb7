// Help and usage rendering for Command.
#include <algorithm>

#include "cli/command.h"

namespace quarn::cli {
namespace {

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<const Command*> sortedChildren(const Command& c) {
  std::vector<const Command*> out;
  for (const auto& child : c.Commands()) out.push_back(child.get());
  std::sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  return out;
}

bool listed(const Command& c) { return c.IsAvailable() || c.Name() == "help"; }

std::string commandLines(const std::vector<const Command*>& cmds, size_t pad, auto&& keep) {
  std::string out;
  for (const Command* c : cmds) {
    if (!listed(*c) || !keep(*c)) continue;
    std::string name = c->Name();
    out += "\n  " + name + std::string(pad > name.size() ? pad - name.size() : 0, ' ') + " " + c->short_;
  }
  return out;
}

}  // namespace

std::string Command::UsageText() const {
  std::vector<const Command*> children = sortedChildren(*this);
  bool has_sub = std::any_of(children.begin(), children.end(), [](const Command* c) { return c->IsAvailable(); });
  size_t pad = 11;
  for (const Command* c : children) {
    if (listed(*c)) pad = std::max(pad, c->Name().size());
  }

  std::string out = "Usage:";
  if (Runnable()) out += "\n  " + UseLine();
  if (has_sub) out += "\n  " + CommandPath() + " [command]";
  if (!aliases.empty()) {
    out += "\n\nAliases:\n  " + Name();
    for (const auto& a : aliases) out += ", " + a;
  }
  if (!example.empty()) out += "\n\nExamples:\n" + example;
  if (has_sub) {
    if (groups_.empty()) {
      out += "\n\nAvailable Commands:" + commandLines(children, pad, [](const Command&) { return true; });
    } else {
      for (const Group& g : groups_) {
        std::string lines = commandLines(children, pad, [&](const Command& c) { return c.group_id == g.id; });
        if (!lines.empty()) out += "\n\n" + g.title + lines;
      }
      std::string rest = commandLines(children, pad, [](const Command& c) { return c.group_id.empty(); });
      if (!rest.empty()) out += "\n\nAdditional Commands:" + rest;
    }
  }
  if (auto local = LocalFlagsForUsage(); !local.empty()) {
    out += "\n\nFlags:\n" + trimRight(FlagSet::Usages(local));
  }
  if (auto inherited = InheritedFlagsForUsage(); !inherited.empty()) {
    out += "\n\nGlobal Flags:\n" + trimRight(FlagSet::Usages(inherited));
  }
  if (has_sub) out += "\n\nUse \"" + CommandPath() + " [command] --help\" for more information about a command.";
  return out + "\n";
}

std::string Command::HelpText() const {
  const_cast<Command*>(this)->InitDefaultFlags();
  std::string head = trimRight(long_.empty() ? short_ : long_);
  std::string out;
  if (!head.empty()) out = head + "\n\n";
  return out + UsageText();
}

}  // namespace quarn::cli
