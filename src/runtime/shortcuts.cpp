#include "runtime/shortcuts.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "cli/flag_value.h"
#include "runtime/command_builder.h"

namespace quarn::runtime {
namespace {

using base::Fail;
using base::Quote;

void addNames(std::vector<std::string>& out, const cli::Command& c) {
  if (!c.Name().empty()) out.push_back(c.Name());
  for (const auto& a : c.aliases) {
    if (!a.empty()) out.push_back(a);
  }
}

}  // namespace

std::vector<std::string> rootCommandNames(const cli::Command& root,
                                          const std::vector<std::unique_ptr<cli::Command>>& groups) {
  std::vector<const cli::Command*> existing;
  for (const auto& c : root.Commands()) existing.push_back(c.get());
  std::sort(existing.begin(), existing.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
  std::vector<std::string> names;
  for (const cli::Command* c : existing) addNames(names, *c);
  for (const auto& g : groups) addNames(names, *g);
  return names;
}

base::Result<std::string> shortcutName(const std::string& use, const std::string& operation_use) {
  if (use.empty() || use.find_first_of(" \t\n\r\v\f") != std::string::npos) {
    return Fail("shortcut for command " + Quote(operation_use) + " must be a single command name");
  }
  return use;
}

base::Status validateShortcutParamValue(const std::string& value, const operation::ParamSpec& p) {
  const std::string& t = p.value_type;
  if (t.starts_with("[]")) return Fail("repeated params are not supported");
  const auto unsupported = [&] {
    return Fail("type " + t + " is not supported for " + std::string(operation::ParamLocationName(p.in)) + " params");
  };
  using operation::ParamLocation;
  if ((p.in == ParamLocation::kPath || p.in == ParamLocation::kHeader) && !t.empty() && t != "string") {
    return unsupported();
  }
  if (t == "float64" && p.in != ParamLocation::kVariable) return unsupported();
  if (t == "bool" && value != "true" && value != "false") return Fail("must be true or false");
  if (t == "int64") {
    if (auto v = cli::ParseInt64(value); !v) return Fail(Quote(value) + " is " + v.error().Message());
  }
  if (t == "float64") {
    if (auto v = cli::ParseFloat64(value); !v) return Fail(Quote(value) + " is " + v.error().Message());
  }
  return {};
}

base::Result<operation::CommandSpec> shortcutSpec(const std::string& use, const std::map<std::string, std::string>& params,
                                       const operation::CommandSpec& spec) {
  auto name = shortcutName(use, spec.use);
  if (!name) return Fail(name.error());
  operation::CommandSpec derived = spec;
  derived.use = *name;
  derived.aliases.clear();
  derived.shortcuts.clear();
  std::set<size_t> preset;
  for (const auto& [key, value] : params) {
    auto it = std::find_if(derived.params.begin(), derived.params.end(),
                           [&](const operation::ParamSpec& p) { return p.name == key || p.flag == key; });
    if (it == derived.params.end()) {
      return Fail("shortcut " + Quote(*name) + " param " + Quote(key) + " does not match command " + Quote(spec.use));
    }
    if (!preset.insert(static_cast<size_t>(it - derived.params.begin())).second) {
      return Fail("shortcut " + Quote(*name) + " sets param " + Quote(it->name) + " more than once");
    }
    if (auto st = validateShortcutParamValue(value, *it); !st) {
      return Fail(base::Error::Prefix("shortcut " + Quote(*name) + " param " + Quote(key), st.error()));
    }
    it->default_ = value;
    it->required = false;
  }
  return derived;
}

base::Status ValidateShortcuts(const std::vector<const operation::CommandSpec*>& specs, const std::vector<std::string>& taken) {
  std::set<std::string> used;
  for (const operation::CommandSpec* record : specs) {
    const operation::CommandSpec& spec = *record;
    for (const operation::CommandShortcut& sc : spec.shortcuts) {
      auto name = shortcutName(sc.use, spec.use);
      if (!name) return Fail(name.error());
      if (std::find(taken.begin(), taken.end(), *name) != taken.end()) {
        return Fail("shortcut " + Quote(*name) + " conflicts with root command");
      }
      if (!used.insert(*name).second) return Fail("shortcut " + Quote(*name) + " conflicts with another shortcut");
      if (auto derived = shortcutSpec(sc.use, sc.params, spec); !derived) return Fail(derived.error());
    }
  }
  return {};
}

base::Status mountShortcuts(cli::Command& root, const std::vector<const operation::CommandSpec*>& specs) {
  for (const operation::CommandSpec* spec : specs) {
    for (const operation::CommandShortcut& sc : spec->shortcuts) {
      auto derived = shortcutSpec(sc.use, sc.params, *spec);
      if (!derived) return Fail(derived.error());
      auto record = std::make_shared<operation::CommandSpec>(std::move(*derived));
      auto cmd = buildCmd(*record);
      cmd->KeepAlive(record);
      cmd->group_id = "modules";
      root.AddCommand(std::move(cmd));
    }
  }
  return {};
}

}  // namespace quarn::runtime
