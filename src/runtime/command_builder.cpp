#include "runtime/command_builder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/text.h"
#include "catalog/catalog_entry.h"
#include "operation/sensitive_param.h"
#include "output/jq_filter.h"
#include "request/safe_input.h"
#include "runtime/run_handler.h"
#include "runtime/shortcuts.h"

namespace quarn::runtime {
namespace {

using base::Fail;
using base::Quote;

int64_t int64Default(const std::string& text) {
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || end == text.c_str()) return 0;
  return v;  // strtoll saturates at the limits on overflow
}

double float64Default(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || end == text.c_str()) return 0;
  return v;  // strtod gives +-HUGE_VAL (infinity) beyond the range
}

bool hasOwnFlag(const cli::Command& cmd, std::string_view name) {
  return cmd.Flags().Lookup(name) != nullptr || cmd.PersistentFlags().Lookup(name) != nullptr;
}

void addControlFlags(operation::OperationCommand& cmd) {
  const operation::CommandSpec& spec = cmd.Spec();
  operation::ControlFlags& c = cmd.Control();
  cli::FlagSet& flags = cmd.Flags();
  if (spec.request_body) {
    const std::string file = controlFlagName(cmd, "file");
    const std::string set = controlFlagName(cmd, "set");
    const std::string set_str = controlFlagName(cmd, "set-str");
    std::string suffix;
    if (spec.request_body->required) suffix = " (use --" + file + ", --" + set + ", or --" + set_str + ")";
    c.file_flag = file;
    flags.String(file, "f", "", "path to JSON body file, or '-' for stdin" + suffix, &c.file);
    flags.StringArray(set, "",
                      "set body field with type inference, e.g. --" + set +
                          " spec.replicas=3 (repeatable; nested via dots)" + suffix,
                      &c.set);
    flags.StringArray(set_str, "",
                      "set body field as string, e.g. --" + set_str + " spec.replicas=3 (repeatable; nested via dots)" +
                          suffix,
                      &c.set_str);
  }
  if (spec.output.pagination) {
    const std::string all = controlFlagName(cmd, "all");
    flags.Bool(all, "", false, "fetch all pages", &c.all);
    flags.Int(controlFlagName(cmd, "max-pages"), "", operation::kDefaultMaxPages,
              "maximum pages to fetch with --" + all, &c.max_pages);
  }
  const std::string& m = spec.method;
  if (m == "POST" || m == "PUT" || m == "DELETE" || m == "PATCH") {
    flags.Bool(controlFlagName(cmd, "wait"), "", false, "poll until long-running operation completes", &c.wait);
  }
  c.dry_run_flag = controlFlagName(cmd, "dry-run");
  flags.Bool(c.dry_run_flag, "", false, "print resolved request JSON without sending it", &c.dry_run);
  // A parameter flag hides the root's flag of the same name, so the filter takes another.
  if (hasOwnFlag(cmd, output::kJqFlag)) {
    c.jq_flag = controlFlagName(cmd, output::kJqFlag);
    flags.String(c.jq_flag, "", "", std::string(output::kJqFlagHelp), &c.jq);
  }
}

}  // namespace

std::string controlFlagName(const cli::Command& cmd, std::string_view base) {
  if (!hasOwnFlag(cmd, base)) return std::string(base);
  const std::string prefixed = "quarn-" + std::string(base);
  if (!hasOwnFlag(cmd, prefixed)) return prefixed;
  for (int n = 2;; ++n) {
    std::string candidate = prefixed + "-" + std::to_string(n);
    if (!hasOwnFlag(cmd, candidate)) return candidate;
  }
}

void bindParamFlag(cli::Command& cmd, operation::ValueTable& values, bool has_body, const operation::ParamSpec& p) {
  cli::FlagSet& flags = cmd.Flags();
  const bool sensitive = operation::isSensitiveStringParam(p);
  cli::Flag* flag = nullptr;
  if (p.in == operation::ParamLocation::kPath) {
    flag = &flags.Add(p.flag, "", p.help, cli::NewStringValue(&values.Add<std::string>(p.name, p.default_)));
    request::addSafeInputFlags(cmd, p);
    if (p.default_.empty() && !sensitive) flag->required = true;
  } else {
    const std::string& t = p.value_type;
    if (t == "bool") {
      flag = &flags.Add(p.flag, "", p.help, cli::NewBoolValue(&values.Add<bool>(p.name, p.default_ == "true")));
    } else if (t == "int64") {
      flag = &flags.Add(p.flag, "", p.help, cli::NewInt64Value(&values.Add<int64_t>(p.name, int64Default(p.default_))));
    } else if (t == "float64") {
      flag = &flags.Add(p.flag, "", p.help,
                        cli::NewFloat64Value(&values.Add<double>(p.name, float64Default(p.default_))));
    } else if (t == "[]bool") {
      flag = &flags.Add(p.flag, "", p.help, cli::NewBoolSliceValue(&values.Add<std::vector<bool>>(p.name, {})));
    } else if (t == "[]int64") {
      flag = &flags.Add(p.flag, "", p.help, cli::NewInt64SliceValue(&values.Add<std::vector<int64_t>>(p.name, {})));
    } else if (t == "[]float64") {
      flag = &flags.Add(p.flag, "", p.help, cli::NewFloat64SliceValue(&values.Add<std::vector<double>>(p.name, {})));
    } else if (t == "[]string") {
      flag = &flags.Add(p.flag, "", p.help,
                        cli::NewStringSliceValue(&values.Add<std::vector<std::string>>(p.name, {})));
    } else {
      flag = &flags.Add(p.flag, "", p.help, cli::NewStringValue(&values.Add<std::string>(p.name, p.default_)));
      request::addSafeInputFlags(cmd, p);
    }
    // A body field may come from the body file as well as from its flag.
    const bool body_field = p.in == operation::ParamLocation::kVariable && has_body;
    if (p.required && p.default_.empty() && !sensitive && !body_field) flag->required = true;
  }
  if (p.deprecated) flag->deprecated = "this flag is deprecated";
  if (!p.enum_.empty()) {
    cmd.RegisterFlagCompletion(p.flag, [allowed = p.enum_](cli::Command&, std::string_view) { return allowed; });
  }
}

std::unique_ptr<operation::OperationCommand> buildCmd(const operation::CommandSpec& spec) {
  auto cmd = std::make_unique<operation::OperationCommand>(spec);
  cmd->use = spec.use;
  cmd->aliases = spec.aliases;
  cmd->short_ = spec.short_;
  cmd->long_ = spec.long_;
  cmd->example = spec.example;
  cmd->run = runOperation;
  // A catalog read or one operation's run builds every leaf of a group; only the one that runs
  // needs its flags.
  cmd->SetFlagsLoader([](cli::Command& c) {
    auto& op = static_cast<operation::OperationCommand&>(c);
    const operation::CommandSpec& record = op.Spec();
    for (const operation::ParamSpec& p : record.params) bindParamFlag(op, op.Values(), record.request_body.has_value(), p);
    addControlFlags(op);
  });
  cmd->hidden = spec.hidden;
  if (spec.deprecated) cmd->deprecated = "this command is deprecated";
  if (spec.security && !spec.security->scopes.empty()) {
    cmd->long_ = spec.short_ + "\n\nRequired scopes: " + base::Join(spec.security->scopes, ", ");
  }
  return cmd;
}

base::Status BuildFlat(cli::Command& root, const std::string& module, const std::vector<ModuleGroup>& groups) {
  // Group commands are cheap and needed for help and conflict checks; their leaves are built
  // only when something looks inside the group.
  std::vector<std::unique_ptr<cli::Command>> commands;
  std::vector<std::string> seen;
  std::vector<const operation::CommandSpec*> with_shortcuts;
  for (const ModuleGroup& g : groups) {
    auto group = std::make_unique<cli::Command>(base::ToLower(g.name), g.name + " operations");
    group->group_id = "modules";
    const std::string name = group->Name();
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
      return Fail("flat mount command " + Quote(name) + " conflicts with another generated command");
    }
    if (root.FindChild(name) != nullptr) {
      return Fail("flat mount command " + Quote(name) + " conflicts with existing root command");
    }
    seen.push_back(name);
    if (g.has_shortcuts) {
      for (const operation::CommandSpec* spec : g.records()) with_shortcuts.push_back(spec);
    }
    group->SetChildrenLoader([records = g.records, module](cli::Command& parent) {
      for (const operation::CommandSpec* spec : records()) {
        auto leaf = buildCmd(*spec);
        catalog::AttachCatalogCommand(*leaf, module, *spec);
        parent.AddCommand(std::move(leaf));
      }
    });
    commands.push_back(std::move(group));
  }
  QUARN_TRY(ValidateShortcuts(with_shortcuts, rootCommandNames(root, commands)));
  for (auto& group : commands) root.AddCommand(std::move(group));
  return mountShortcuts(root, with_shortcuts);
}

base::Status BuildFlat(cli::Command& root, const std::string& module, const std::vector<operation::CommandSpec>& specs) {
  std::vector<ModuleGroup> groups;
  std::vector<std::vector<const operation::CommandSpec*>> members;
  for (const operation::CommandSpec& spec : specs) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ModuleGroup& g) { return g.name == spec.group; });
    if (it == groups.end()) {
      groups.push_back(ModuleGroup{.name = spec.group});
      members.emplace_back();
      it = groups.end() - 1;
    }
    it->has_shortcuts = it->has_shortcuts || !spec.shortcuts.empty();
    members[static_cast<size_t>(it - groups.begin())].push_back(&spec);
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    groups[i].records = [list = std::move(members[i])] { return list; };
  }
  return BuildFlat(root, module, groups);
}

}  // namespace quarn::runtime
