#include "quarn/verify/isolated.h"

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "base/os_error.h"
#include "base/text.h"
#include "quarn/verify/contract.h"
#include "quarn/verify/isolation.h"
#include "runtime/errors.h"

namespace quarn::verify {
namespace {

bool isSkillSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }

// The skill directory codex reads first below a home directory.
constexpr std::string_view kCodexUserSkills = ".agents/skills/";

}  // namespace

std::string skillName(std::string_view cli_name) {
  const std::string lower = base::ToLower(base::TrimSpace(cli_name));
  std::string out;
  bool separated = false;  // the output ends with a "-" that stands for separators
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
      separated = false;
    } else if (isSkillSeparator(c) && !out.empty() && !separated) {
      out += '-';
      separated = true;
    }
  }
  const size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return "cli";
  return out.substr(first, out.find_last_not_of('-') - first + 1);
}

base::Status verifyAuthStatusUnauthenticated(const std::shared_ptr<const config::Manifest>& manifest,
                                             const NewRootFn& new_root) {
  if (!manifest) return base::Fail("manifest is nil");
  auto copy = std::make_shared<config::Manifest>(*manifest);
  if (copy->cli.config_dir.empty()) copy->cli.config_dir = copy->cli.name;
  if (copy->cli.config_dir_env.empty()) copy->cli.config_dir_env = base::ToUpper(copy->cli.name) + "_CONFIG_DIR";

  auto dir = ScopedTempDir::Create(copy->cli.name + "-verify-");
  if (!dir) return base::Fail(dir.error());
  auto config_dir = ScopedEnvVar::Set(copy->cli.config_dir_env, (*dir)->Path());
  if (!config_dir) return base::Fail(config_dir.error());

  std::ostream nowhere(nullptr);
  std::istringstream no_input;
  auto app = new_root(copy);
  app->SetArgs({"auth", "status"});
  app->SetOut(&nowhere);
  app->SetErr(&nowhere);
  app->SetIn(&no_input);
  const base::Status st = app->Execute();
  if (st) return base::Fail("auth status unexpectedly passed with empty isolated config");
  if (runtime::ClassifyError(st.error())->Code() != "not_authenticated") {
    return base::Fail("auth status error = " + st.error().Message() + ", want not authenticated");
  }
  return {};
}

base::Status verifySkillInstall(cli::Command& root, const std::string& cli_name) {
  if (findCommand(root, {"skill", "install"}) == nullptr) return base::Fail("missing skill install command");
  auto home = ScopedTempDir::Create(cli_name + "-skill-verify-");
  if (!home) return base::Fail(home.error());
  auto home_var = ScopedEnvVar::Set("HOME", (*home)->Path());
  if (!home_var) return base::Fail(home_var.error());

  std::ostringstream captured;
  base::Status st;
  {
    ScopedRootRun run(root, {"skill", "install", "--scope", "user", "--agent", "codex", "--yes"}, captured);
    st = root.Execute();
  }
  if (!st) return base::Fail(base::Error::Prefix("skill install", st.error()));

  const std::string skill_dir = std::string(kCodexUserSkills) + skillName(cli_name) + "/";
  for (const char* file : {"SKILL.md", ".kelpa.json"}) {
    struct stat info {};
    if (::stat(((*home)->Path() + "/" + skill_dir + file).c_str(), &info) != 0) {
      return base::Fail("skill install missing " + std::string(file) + ": ~/" + skill_dir + file + ": " +
                        base::ErrnoText(errno));
    }
  }
  return {};
}

}  // namespace quarn::verify
