#include "config/config_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "config/manifest.h"

namespace quarn::config {
namespace {

std::string env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v == nullptr ? std::string() : std::string(v);
}

// Lexically cleaned path without a trailing separator, "." for an empty one.
std::string cleanPath(const std::filesystem::path& p) {
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

base::Result<std::string> homeDir() {
  if (std::string home = env("HOME"); !home.empty()) return home;
  // No $HOME (daemons, stripped environments): fall back to the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir);
  }
  return base::Fail("$HOME is not defined");
}

}  // namespace

base::Result<std::string> ConfigDir(const CLIInfo& cli) {
  if (!cli.config_dir_env.empty()) {
    if (std::string dir = env(cli.config_dir_env); !dir.empty()) return cleanPath(dir);
  }
  if (std::string xdg = env("XDG_CONFIG_HOME"); !xdg.empty()) {
    return cleanPath(std::filesystem::path(xdg) / cli.config_dir);
  }
  auto home = homeDir();
  if (!home) return std::unexpected(home.error());
  return cleanPath(std::filesystem::path(*home) / ".config" / cli.config_dir);
}

base::Result<std::string> HostsPath(const CLIInfo& cli) {
  auto dir = ConfigDir(cli);
  if (!dir) return std::unexpected(dir.error());
  return cleanPath(std::filesystem::path(*dir) / "hosts.yml");
}

}  // namespace quarn::config
