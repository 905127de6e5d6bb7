// GitHub bundles against a local server playing both the REST API and the raw-content service.
#include "kelpa/github_bundle.h"

#include <gtest/gtest.h>

#include <map>

#include "fixtures.h"
#include "kelpa/install.h"
#include "kelpa/metadata.h"
#include "kelpa/outcome.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace kelpa {
namespace {

using quarn::testing::ScopedEnv;
using quarn::testing::TestServer;

// Answers by exact request target ("/api/repos/o/r/commits/main"); anything else is a 404.
class FakeGitHub {
 public:
  FakeGitHub() {
    server_.Routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = answers_.find(req.target);
      if (it == answers_.end()) {
        res.status = 404;
        res.set_content(R"({"message":"Not Found"})", "application/json");
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    server_.Start();
  }
  void Answer(const std::string& target, const std::string& body) { answers_[target] = body; }
  // A commit "c0ffee" with tree "t1" for the ref as the API path writes it.
  void Commit(const std::string& escaped_ref) {
    Answer("/api/repos/o/r/commits/" + escaped_ref, R"({"sha":"c0ffee","commit":{"tree":{"sha":"t1"}}})");
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.target);
    return out;
  }
  const TestServer& Server() const { return server_; }

 private:
  TestServer server_;
  std::map<std::string, std::string> answers_;
};

class GitHubBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Trailing slashes on the bases must not double the separators.
    api_.emplace("KELPA_GITHUB_API_BASE_URL", github_.Server().URL() + "/api//");
    raw_.emplace("KELPA_GITHUB_RAW_BASE_URL", github_.Server().URL() + "/raw/");
    github_.Answer("/api/repos/o/r/git/trees/t1?recursive=1", R"({"sha":"t1","tree":[
      {"path":"skills","type":"tree","mode":"040000"},
      {"path":"skills/demo","type":"tree","mode":"040000"},
      {"path":"skills/demo/SKILL.md","type":"blob","mode":"100644"},
      {"path":"skills/demo/bin/run me","type":"blob","mode":"100755"},
      {"path":"skills/demo/link","type":"blob","mode":"120000"},
      {"path":"skills/demo/sub","type":"commit","mode":"160000"},
      {"path":"skills/demo2/x.md","type":"blob","mode":"100644"},
      {"path":"skills/demo","type":"blob","mode":"100644"},
      {"path":"README.md","type":"blob","mode":"100644"}],"truncated":false})");
    github_.Answer("/raw/o/r/c0ffee/skills/demo/SKILL.md", fixtures::SkillText("demo"));
    github_.Answer("/raw/o/r/c0ffee/skills/demo/bin/run%20me", "#!/bin/sh\n");
    github_.Answer("/raw/o/r/c0ffee/skills/demo/link", "../target");
  }
  quarn::base::Result<ResolvedBundle> resolve(const std::string& path, const std::string& ref) {
    return resolveGitHubBundle({.owner = "o", .repo = "r", .path = path, .ref = ref});
  }

  FakeGitHub github_;
  std::optional<ScopedEnv> api_, raw_;
};

TEST_F(GitHubBundleTest, ABranchResolvedToItsCommit) {
  github_.Commit("main");
  auto b = resolve("/skills/demo/", "main");
  ASSERT_OK(b);
  std::vector<std::string> paths;
  for (const SkillFile& f : b->files.files) paths.push_back(f.path + " " + std::to_string(f.mode));
  EXPECT_EQ(paths, (std::vector<std::string>{"SKILL.md 420", "bin/run me 493", "link 420"}));
  EXPECT_EQ(b->files.Find("link")->contents, "../target");
  EXPECT_EQ(b->source, "github");
  EXPECT_EQ(b->source_id, "github:o/r/skills/demo");
  EXPECT_EQ(b->version, "main");
  EXPECT_EQ(
      b->provenance,
      (std::map<std::string, std::string>{
          {"owner", "o"}, {"repo", "r"}, {"path", "skills/demo"}, {"ref", "main"}, {"resolvedCommit", "c0ffee"}}));
  EXPECT_EQ(github_.Targets(),
            (std::vector<std::string>{"/api/repos/o/r/commits/main", "/api/repos/o/r/git/trees/t1?recursive=1",
                                      "/raw/o/r/c0ffee/skills/demo/SKILL.md",
                                      "/raw/o/r/c0ffee/skills/demo/bin/run%20me", "/raw/o/r/c0ffee/skills/demo/link"}));
  for (const auto& r : github_.Server().Requests()) {
    EXPECT_EQ(r.Header("User-Agent"), "kelpa");
    EXPECT_FALSE(r.HasHeader("Authorization"));
    EXPECT_FALSE(r.HasHeader("Accept"));
  }
}

TEST_F(GitHubBundleTest, ARefWithASlashIsOneSegment) {
  github_.Commit("release%2F1.0");
  auto b = resolve("skills/demo", "release/1.0");
  ASSERT_OK(b);
  EXPECT_EQ(b->version, "release/1.0");
}

TEST_F(GitHubBundleTest, Failures) {
  const std::string api = github_.Server().URL() + "/api";
  EXPECT_EQ(resolve("missing", "main").error().Message(), "github request failed: " + api + "/repos/o/r/commits/main");
  github_.Commit("main");
  EXPECT_EQ(resolve("skills/none", "main").error().Message(), "github bundle path not found");
  for (const char* path : {"", "/", "//"}) EXPECT_EQ(resolve(path, "main").error().Message(), "invalid github bundle");
  EXPECT_EQ(resolve("skills/demo", "").error().Message(), "invalid github bundle");
  github_.Answer("/api/repos/o/r/commits/empty", R"({"sha":"c1","commit":{}})");
  EXPECT_EQ(resolve("skills/demo", "empty").error().Message(), "invalid github commit");
  github_.Answer("/api/repos/o/r/commits/bad", R"({"sha":7})");
  EXPECT_EQ(resolve("skills/demo", "bad").error().Message(),
            "read " + api + "/repos/o/r/commits/bad: sha is not a string");
  github_.Answer("/api/repos/o/r/commits/html", "<html>");
  EXPECT_TRUE(resolve("skills/demo", "html")
                  .error()
                  .Message()
                  .starts_with("read " + api + "/repos/o/r/commits/html: parse error"));
}

TEST_F(GitHubBundleTest, AMissingRawFileEndsTheRead) {
  github_.Commit("main");
  github_.Answer("/api/repos/o/r/git/trees/t1?recursive=1",
                 R"({"tree":[{"path":"skills/demo/gone.md","type":"blob","mode":"100644"}]})");
  EXPECT_EQ(resolve("skills/demo", "main").error().Message(),
            "github request failed: " + github_.Server().URL() + "/raw/o/r/c0ffee/skills/demo/gone.md");
}

TEST_F(GitHubBundleTest, NobodyListening) {
  api_.emplace("KELPA_GITHUB_API_BASE_URL", "http://127.0.0.1:" + std::to_string(quarn::testing::UnusedPort()));
  auto b = resolve("skills/demo", "main");
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().Message().starts_with("GET http://127.0.0.1:")) << b.error().Message();
}

TEST_F(GitHubBundleTest, TheEnvironmentsProxyCarriesTheRequests) {
  TestServer proxy;
  proxy.Routes().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 502; });
  proxy.Start();
  ScopedEnv http_proxy("http_proxy", proxy.URL());
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
  const std::string commit = github_.Server().URL() + "/api/repos/o/r/commits/main";
  EXPECT_EQ(resolve("skills/demo", "main").error().Message(), "github request failed: " + commit);
  ASSERT_EQ(proxy.RequestCount(), 1u);
  EXPECT_EQ(proxy.Requests()[0].target, commit);
  EXPECT_EQ(github_.Server().RequestCount(), 0u);
}

TEST_F(GitHubBundleTest, InstalledWithItsProvenanceAndEachPassReadsTheBranchAgain) {
  github_.Commit("main");
  fixtures::Places at;
  InstallOptions o;
  o.home = at.Home();
  o.cwd = at.Cwd();
  o.app_id = "app";
  o.bundle = GitHubBundle({.owner = "o", .repo = "r", .path = "skills/demo", .ref = "main"});
  o.scope = "user";
  o.scope_explicit = true;
  o.agent = {.mode = "explicit", .ids = {"claude-code"}};
  o.yes = true;
  std::ostringstream out;
  o.out = &out;
  auto r = RunBundledSkillInstall(o);
  ASSERT_OK(r);
  EXPECT_TRUE(InstallWorkflowError(*r));
  MetadataRead meta = readMetadata(at.Home(".claude/skills/demo"));
  EXPECT_EQ(meta.metadata.source, "github");
  EXPECT_EQ(meta.metadata.source_id, "github:o/r/skills/demo");
  EXPECT_EQ(meta.metadata.version, "main");
  EXPECT_EQ(meta.metadata.provenance.at("resolvedCommit"), "c0ffee");
  size_t commits = 0;
  for (const auto& t : github_.Targets()) commits += t == "/api/repos/o/r/commits/main";
  EXPECT_EQ(commits, 2u);  // the planning pass and the writing pass

  o.bundle = GitHubBundle({.owner = "o", .repo = "r", .path = "skills/demo", .ref = "gone"});
  auto failed = RunBundledSkillInstall(o);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->result.errors, (std::vector<ReportError>{{.reason = "bundle-resolve-failed"}}));
  EXPECT_EQ(InstallWorkflowError(*failed).error().Message(), "Installation failed.");
}

TEST(GitHubEscapeTest, SegmentsAndPaths) {
  EXPECT_EQ(escapePath("skills/my skill/x?.md"), "skills/my%20skill/x%3F.md");
  EXPECT_EQ(trimGitHubPath("//a/b//"), "a/b");
}

TEST(GitHubEscapeTest, BaseURLsFromTheEnvironment) {
  ScopedEnv set("KELPA_TEST_BASE", "http://h:1/x///");
  EXPECT_EQ(envBaseURL("KELPA_TEST_BASE", "https://d"), "http://h:1/x");
  ScopedEnv slashes("KELPA_TEST_BASE", "///");
  EXPECT_EQ(envBaseURL("KELPA_TEST_BASE", "https://d"), "https://d");
  ScopedEnv unset("KELPA_TEST_BASE", std::nullopt);
  EXPECT_EQ(envBaseURL("KELPA_TEST_BASE", "https://d"), "https://d");
}

}  // namespace
}  // namespace kelpa
