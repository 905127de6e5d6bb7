#include <memory>

#include <gtest/gtest.h>

#include "config/config_dir.h"
#include "config/manifest.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::config {
namespace {

using testing::ScopedEnv;

TEST(ConfigDir, OverrideThenXDGThenHome) {
  auto m = std::make_shared<Manifest>();
  m->cli.name = "telvio";
  m->cli.config_dir = "telvio";
  m->cli.config_dir_env = "TELVIO_CONFIG_DIR";

  struct Case {
    const char* override_dir;  // nullptr: unset
    const char* xdg;
    const char* home;
    const char* want_dir;
  };
  const Case cases[] = {
      {"/srv/conf", "/xdg", "/home/u", "/srv/conf"},
      {"/srv/conf/", nullptr, "/home/u", "/srv/conf"},
      {"", "/xdg", "/home/u", "/xdg/telvio"},
      {nullptr, "/xdg/", "/home/u", "/xdg/telvio"},
      {nullptr, "", "/home/u", "/home/u/.config/telvio"},
      {nullptr, nullptr, "/home/u/../v", "/home/v/.config/telvio"},
  };
  for (const auto& c : cases) {
    ScopedEnv o("TELVIO_CONFIG_DIR", c.override_dir ? std::optional<std::string>(c.override_dir) : std::nullopt);
    ScopedEnv x("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    ScopedEnv h("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    auto dir = ConfigDir(m->cli);
    ASSERT_OK(dir);
    EXPECT_EQ(*dir, c.want_dir);
    auto path = HostsPath(m->cli);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::string(c.want_dir) + "/hosts.yml");
  }
}

TEST(ConfigDir, UsesTheManifestNames) {
  auto m = std::make_shared<Manifest>();
  m->cli.name = "other";
  m->cli.config_dir = "other-dir";
  m->cli.config_dir_env = "OTHER_CONFIG_DIR";
  ScopedEnv telvio("TELVIO_CONFIG_DIR", "/ignored");
  ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
  {
    ScopedEnv other("OTHER_CONFIG_DIR", std::nullopt);
    EXPECT_EQ(*ConfigDir(m->cli), "/xdg/other-dir");
  }
  ScopedEnv other("OTHER_CONFIG_DIR", "/o");
  EXPECT_EQ(*ConfigDir(m->cli), "/o");
}

}  // namespace
}  // namespace quarn::config
