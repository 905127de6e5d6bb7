// The built-in host registry, other registry files, and lookup by id and alias.
#include "kelpa/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fixtures.h"
#include "support/result_assert.h"

extern const std::string_view kKelpaHostRegistry;

namespace kelpa {
namespace {

const std::vector<Host>& builtIn() {
  static const std::vector<Host> hosts = LoadHostSpec("").value();
  return hosts;
}

const Host& host(const std::string& id) {
  const auto& hosts = builtIn();
  auto it = std::find_if(hosts.begin(), hosts.end(), [&](const Host& h) { return h.id == id; });
  if (it == hosts.end()) throw std::runtime_error("no host " + id);
  return *it;
}

TEST(HostRegistryTest, BuiltInHoldsSeventyTwoHostsInIdOrder) {
  const auto& hosts = builtIn();
  ASSERT_EQ(hosts.size(), 72u);
  EXPECT_EQ(hosts.front().id, "adal");
  EXPECT_EQ(hosts.back().id, "zenflow");
  EXPECT_TRUE(std::is_sorted(hosts.begin(), hosts.end(), [](const Host& a, const Host& b) { return a.id < b.id; }));
  std::map<std::string, int> statuses;
  for (const Host& h : hosts) ++statuses[h.status];
  EXPECT_EQ(statuses, (std::map<std::string, int>{{"community", 63}, {"documented", 6}, {"verified", 3}}));
  std::vector<std::string> aliased;
  for (const Host& h : hosts) {
    if (!h.aliases.empty()) aliased.push_back(h.id + "=" + h.aliases.front());
  }
  EXPECT_EQ(aliased, (std::vector<std::string>{"kimi-cli=kimi-code-cli", "roo=roo-code"}));
}

TEST(HostRegistryTest, TheCompiledInDocumentIsTheCompactFile) {
  const std::string_view text = kKelpaHostRegistry;
  EXPECT_EQ(text.size(), 13730u);
  EXPECT_TRUE(text.starts_with(R"({"$schema":"./hosts.schema.json","schemaVersion":1,"hosts":[{"id":"adal")"));
}

TEST(HostRegistryTest, RowsReadAsListed) {
  EXPECT_EQ(host("adal"), (Host{.id = "adal",
                                .display_name = "AdaL",
                                .project_skills_dirs = {".adal/skills"},
                                .user_skills_dirs = {"~/.adal/skills"},
                                .detect = {"~/.adal"},
                                .status = "community"}));
  EXPECT_EQ(host("zenflow").user_skills_dirs, std::vector<std::string>{"~/.zencoder/skills"});
  EXPECT_EQ(host("droid").detect, std::vector<std::string>{"~/.factory"});
  const Host& codex = host("codex");
  EXPECT_EQ(codex.user_skills_dirs, (std::vector<std::string>{"~/.agents/skills", "~/.codex/skills"}));
  EXPECT_EQ(codex.detect, (std::vector<std::string>{"~/.codex", "~/.agents/skills", "~/.agents"}));
  EXPECT_EQ(codex.notes, std::vector<std::string>{"Keep both ~/.agents/skills and ~/.codex/skills for compatibility."});
  EXPECT_TRUE(host("eve").user_skills_dirs.empty());
  EXPECT_EQ(host("eve").detect, (std::vector<std::string>{"agent", "package.json"}));
  EXPECT_TRUE(host("promptscript").user_skills_dirs.empty());
  const Host& warp = host("warp");
  ASSERT_EQ(warp.project_skills_dirs.size(), 10u);
  EXPECT_EQ(warp.project_skills_dirs.back(), ".opencode/skills");
  EXPECT_EQ(warp.user_skills_dirs.front(), "~/.agents/skills");
  EXPECT_EQ(warp.detect.front(), "~/.warp");
  EXPECT_EQ(warp.detect[1], "~/.agents");
  EXPECT_EQ(host("kimi-cli").detect.front(), "~/.config/agents");
  EXPECT_EQ(host("openclaw").project_skills_dirs, std::vector<std::string>{"skills"});
}

TEST(HostRegistryTest, HostsSharingTheirFirstDirectory) {
  int user = 0, project = 0;
  for (const Host& h : builtIn()) {
    user += !h.user_skills_dirs.empty() && h.user_skills_dirs.front() == "~/.agents/skills";
    project += h.project_skills_dirs.front() == ".agents/skills";
  }
  EXPECT_EQ(user, 7);
  EXPECT_EQ(project, 19);
}

TEST(HostRegistryTest, AnotherFileInTheSameFormat) {
  fixtures::Places at;
  const std::string path = at.Cwd("hosts.json");
  fixtures::Places::Write(path, R"({"schemaVersion": 2, "extra": true, "hosts": [
    {"id": "one", "displayName": "One", "projectSkillsDirs": [".one/skills"], "userSkillsDirs": null, "detect": ["~/.one"]},
    {"id": "two", "aliases": ["2"], "status": "verified", "notes": []}]})");
  auto hosts = LoadHostSpec(path);
  ASSERT_OK(hosts);
  ASSERT_EQ(hosts->size(), 2u);
  EXPECT_EQ((*hosts)[0].project_skills_dirs, std::vector<std::string>{".one/skills"});
  EXPECT_TRUE((*hosts)[0].user_skills_dirs.empty());
  EXPECT_EQ((*hosts)[1].aliases, std::vector<std::string>{"2"});
}

TEST(HostRegistryTest, FilesThatCannotBeUsedSayWhy) {
  fixtures::Places at;
  const std::string path = at.Cwd("hosts.json");
  EXPECT_EQ(LoadHostSpec(path).error().Message(), "open " + path + ": no such file or directory");
  const std::pair<std::string, std::string> cases[] = {
      {"{",
       "parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; "
       "expected string literal"},
      {"[]", "the document is not an object"},
      {R"({"schemaVersion": "1"})", "schemaVersion is not an integer"},
      {R"({"hosts": {}})", "hosts is not a list"},
      {R"({"hosts": [1]})", "hosts[0] is not an object"},
      {R"({"hosts": [{"id": "a"}, {"id": 7}]})", "hosts[1].id is not a string"},
      {R"({"hosts": [{"detect": "~/.a"}]})", "hosts[0].detect is not a list of strings"},
      {R"({"hosts": [{"aliases": ["a", 1]}]})", "hosts[0].aliases is not a list of strings"},
  };
  for (const auto& [text, why] : cases) {
    fixtures::Places::Write(path, text);
    auto hosts = LoadHostSpec(path);
    ASSERT_FALSE(hosts) << text;
    EXPECT_EQ(hosts.error().Message(), "host registry " + path + ": " + why) << text;
  }
}

std::vector<std::string> ids(const ResolvedHosts& r) { return hostIDList(r.hosts); }

TEST(ResolveHostsTest, ModesAndIds) {
  const auto& hosts = builtIn();
  EXPECT_EQ(ResolveHosts("*", {"ignored"}, hosts).hosts.size(), 72u);
  EXPECT_TRUE(ResolveHosts("", {"codex"}, hosts).hosts.empty());
  EXPECT_TRUE(ResolveHosts("auto", {"codex"}, hosts).hosts.empty());

  ResolvedHosts byAlias = ResolveHosts("explicit", {"roo-code", "roo", "codex"}, hosts);
  EXPECT_EQ(ids(byAlias), (std::vector<std::string>{"roo", "codex"}));
  EXPECT_TRUE(byAlias.errors.empty());

  ResolvedHosts wrongCase = ResolveHosts("explicit", {"Codex"}, hosts);
  EXPECT_TRUE(wrongCase.hosts.empty());
  EXPECT_EQ(wrongCase.errors, (std::vector<ReportError>{{.agent = "Codex", .reason = "unknown-host"}}));

  ResolvedHosts mixed = ResolveHosts("explicit", {"nope", "kimi-code-cli", "kimi-cli"}, hosts);
  EXPECT_EQ(ids(mixed), std::vector<std::string>{"kimi-cli"});
  EXPECT_EQ(mixed.errors.size(), 1u);
}

TEST(ResolveHostsTest, ALaterHostTakesAKeyOver) {
  const std::vector<Host> hosts = {{.id = "a", .aliases = {"x"}}, {.id = "x"}, {.id = "b", .aliases = {"a"}}};
  EXPECT_EQ(ids(ResolveHosts("explicit", {"a", "x"}, hosts)), (std::vector<std::string>{"b", "x"}));
  EXPECT_EQ(hostsByID(hosts).size(), 3u);
}

}  // namespace
}  // namespace kelpa
