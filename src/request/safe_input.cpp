#include "request/safe_input.h"

#include <cstdlib>

#include "base/text.h"
#include "operation/sensitive_param.h"
#include "request/whole_input.h"

namespace quarn::request {
namespace {

using base::Fail;

// Each companion holds its own storage; the command keeps it alive through the flag.
struct CompanionStorage {
  std::string env;
  std::string file;
  bool stdin_flag = false;
};

}  // namespace

void addSafeInputFlags(cli::Command& cmd, const operation::ParamSpec& p) {
  if (!operation::isSensitiveStringParam(p)) return;
  auto storage = std::make_shared<CompanionStorage>();
  cli::FlagSet& flags = cmd.Flags();
  const std::string& f = p.flag;
  flags.Add(f + "-env", "", "read --" + f + " from an environment variable", cli::NewStringValue(&storage->env));
  flags.Add(f + "-file", "", "read --" + f + " from a file", cli::NewStringValue(&storage->file));
  flags.Add(f + "-stdin", "", "read --" + f + " from stdin", cli::NewBoolValue(&storage->stdin_flag));
  cmd.KeepAlive(storage);
}

base::Status resolveSafeInputFlags(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params, operation::ValueTable& values) {
  for (const operation::ParamSpec& p : params) {
    if (!operation::isSensitiveStringParam(p)) continue;
    const std::string& f = p.flag;
    const cli::Flag* env = cmd.LookupFlag(f + "-env");
    const cli::Flag* file = cmd.LookupFlag(f + "-file");
    const cli::Flag* in = cmd.LookupFlag(f + "-stdin");
    int given = static_cast<int>(cmd.FlagChanged(f)) + static_cast<int>(env->changed) +
                static_cast<int>(file->changed) + static_cast<int>(in->changed);
    if (given > 1) return Fail("use only one of --" + f + ", --" + f + "-env, --" + f + "-file, or --" + f + "-stdin");
    if (given == 0 || cmd.FlagChanged(f)) continue;

    std::string raw;
    if (env->changed) {
      std::string var = env->value->String();
      const char* v = std::getenv(var.c_str());
      if (v == nullptr || *v == '\0') return Fail("environment variable " + var + " is empty");
      raw = v;
    } else {
      auto content = file->changed ? ReadWholeFile(file->value->String()) : ReadWholeStream(cmd.In(), "stdin");
      if (!content) return Fail(content.error());
      raw = std::move(*content);
    }
    std::string value(base::TrimSpace(raw));
    if (value.empty()) return Fail("--" + f + " value is empty");
    operation::ParamValue* slot = values.Find(p.name);
    if (slot != nullptr) *slot = value;
  }
  return {};
}

base::Status validateRequiredSafeParams(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params, bool has_body) {
  for (const operation::ParamSpec& p : params) {
    if (!p.required || !p.default_.empty() || !operation::isSensitiveStringParam(p)) continue;
    if (p.in == operation::ParamLocation::kVariable && has_body) continue;
    if (!flagChangedOrDefault(cmd, p)) return Fail("required flag(s) " + base::Quote(p.flag) + " not set");
  }
  return {};
}

bool flagChangedOrDefault(const cli::Command& cmd, const operation::ParamSpec& p) {
  if (cmd.FlagChanged(p.flag) || !p.default_.empty()) return true;
  if (!operation::isSensitiveStringParam(p)) return false;
  return cmd.FlagChanged(p.flag + "-env") || cmd.FlagChanged(p.flag + "-file") || cmd.FlagChanged(p.flag + "-stdin");
}

std::map<std::string, bool> operationChangedFlags(const cli::Command& cmd, const std::vector<operation::ParamSpec>& params) {
  std::map<std::string, bool> changed;
  for (const operation::ParamSpec& p : params) {
    if (!flagChangedOrDefault(cmd, p)) continue;
    changed[p.name] = true;
    changed[p.flag] = true;
  }
  return changed;
}

}  // namespace quarn::request
