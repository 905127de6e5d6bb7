#include "quarn/update/release.h"

#include <gtest/gtest.h>

#include "support/release_server.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::update {
namespace {

using testing::ReleaseServer;
using testing::ScopedEnv;
using testing::TestServer;

const http::Context kCtx = http::Context::Background();

TEST(GitHubAPIBaseTest, EnvironmentNamedFromTheCLIOverridesGitHub) {
  {
    ScopedEnv unset("TELVIO_GITHUB_API_BASE_URL", std::nullopt);
    EXPECT_EQ(GitHubAPIBase("telvio"), "https://api.github.com");
  }
  {
    ScopedEnv blank("TELVIO_GITHUB_API_BASE_URL", "  ");
    EXPECT_EQ(GitHubAPIBase("telvio"), "https://api.github.com");
  }
  ScopedEnv set("MY-CLI_GITHUB_API_BASE_URL", "http://127.0.0.1:9/api//");
  EXPECT_EQ(GitHubAPIBase("my-cli"), "http://127.0.0.1:9/api");
}

TEST(FetchLatestReleaseTest, SendsTheTwoGitHubHeadersAndReadsTheDocument) {
  ReleaseServer server;
  server.Publish("v1.3.0",
                 {{.name = "telvio.tar.gz", .bytes = "x"}, {.name = "notes.txt", .bytes = "y", .no_digest = true}});
  auto release = fetchLatestGitHubRelease(kCtx, server.URL(), "telvio-dev", "tel vio;x", "telvio");
  ASSERT_OK(release);
  EXPECT_EQ(release->tag_name, "v1.3.0");
  EXPECT_EQ(release->html_url, server.URL() + "/releases/v1.3.0");
  ASSERT_EQ(release->assets.size(), 2u);
  EXPECT_EQ(release->assets[0].name, "telvio.tar.gz");
  EXPECT_EQ(release->assets[0].browser_download_url, server.URL() + "/assets/telvio.tar.gz");
  EXPECT_EQ(release->assets[0].digest, "sha256:2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881");
  EXPECT_EQ(release->assets[1].digest, "");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/repos/telvio-dev/tel%20vio%3Bx/releases/latest");
  EXPECT_EQ(requests[0].Header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(requests[0].Header("X-GitHub-Api-Version"), "2022-11-28");
  EXPECT_EQ(requests[0].Header("User-Agent"), "telvio");
  EXPECT_FALSE(requests[0].HasHeader("Authorization"));
}

TEST(FetchLatestReleaseTest, ReportsWhatWentWrong) {
  TestServer server;
  std::string body;
  int status = 200;
  server.Routes().Get(R"(/repos/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "application/json");
  });
  server.Start();
  struct Case {
    int status;
    std::string body;
    std::string want;
  };
  const Case cases[] = {
      {404, R"({"message":"Not Found"})", "fetch latest release: GitHub returned 404 Not Found"},
      {403, "rate limited", "fetch latest release: GitHub returned 403 Forbidden"},
      {200, "{\"tag_name\":",
       "parse latest release: parse error at line 1, column 13: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {200, "[]", "parse latest release: the release document is not a JSON object"},
      {200, R"({"tag_name":5})", "parse latest release: tag_name is not a string"},
      {200, R"({"tag_name":"v1","assets":{}})", "parse latest release: assets is not a list"},
      {200, R"({"tag_name":"v1","assets":[{"name":"a"},"b"]})", "parse latest release: assets[1] is not an object"},
      {200, R"({"tag_name":"v1","assets":[{"name":"a","digest":["sha256:"]}]})",
       "parse latest release: assets[0].digest is not a string"},
  };
  for (const Case& c : cases) {
    status = c.status;
    body = c.body;
    auto release = fetchLatestGitHubRelease(kCtx, server.URL(), "o", "r", "telvio");
    ASSERT_FALSE(release) << c.body;
    EXPECT_EQ(release.error().Message(), c.want);
  }
}

TEST(FetchLatestReleaseTest, NullMembersAndUnknownOnesReadAsAbsent) {
  TestServer server;
  server.Routes().Get(R"(/repos/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"tag_name":"v2","html_url":null,"assets":null,"draft":false,"id":1})", "application/json");
  });
  server.Start();
  auto release = fetchLatestGitHubRelease(kCtx, server.URL(), "o", "r", "telvio");
  ASSERT_OK(release);
  EXPECT_EQ(release->tag_name, "v2");
  EXPECT_EQ(release->html_url, "");
  EXPECT_TRUE(release->assets.empty());
}

TEST(FetchLatestReleaseTest, ATransportFailureNamesTheRequest) {
  const std::string base = "http://127.0.0.1:" + std::to_string(testing::UnusedPort());
  auto release = fetchLatestGitHubRelease(kCtx, base, "o", "r", "telvio");
  ASSERT_FALSE(release);
  EXPECT_TRUE(
      release.error().Message().starts_with("fetch latest release: GET " + base + "/repos/o/r/releases/latest: "))
      << release.error().Message();
}

TEST(FetchLatestReleaseTest, AnEndlessDocumentIsCutOff) {
  TestServer server;
  server.Routes().Get(R"(/repos/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(17 << 20, ' '), "application/json");
  });
  server.Start();
  auto release = fetchLatestGitHubRelease(kCtx, server.URL(), "o", "r", "telvio");
  ASSERT_FALSE(release);
  EXPECT_EQ(release.error().Message(), "fetch latest release: GET " + server.URL() +
                                           "/repos/o/r/releases/latest: the answer is larger than 16 MiB");
}

}  // namespace
}  // namespace quarn::update
