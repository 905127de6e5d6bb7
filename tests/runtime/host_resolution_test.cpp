// Host resolution and credential loading against real hosts files and a loopback server.
#include "runtime/host_resolution.h"
#include "runtime/run_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/hosts.h"
#include "config/manifest.h"
#include "http/client.h"
#include "runtime/errors.h"
#include "runtime/token_refresh.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::runtime {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* kPlainManifest = "cli:\n  name: telvio\n";
constexpr const char* kRefreshManifest =
    "cli:\n  name: telvio\nauth:\n  login:\n    type: oauth_device\n    start_path: /start\n"
    "    token_path: /token\n    refresh_path: /refresh\n";

std::shared_ptr<const config::Manifest> loadManifest(const char* yaml) {
  auto m = config::Load(yaml);
  EXPECT_OK(m);
  return std::make_shared<const config::Manifest>(m ? std::move(*m) : config::Manifest{});
}

// The host LoadHost chooses for `cmd`; its errors are those of the choice alone.
base::Result<std::string> chosenHost(const cli::Command& cmd, const std::string& default_host) {
  auto loaded = LoadHost(cmd, default_host, {.required = false, .refresh = false});
  if (!loaded) return std::unexpected(loaded.error());
  return loaded->host;
}

// A root with the run context the loaders read, and a leaf that stands for the operation.
struct Tree {
  Tree() {
    root.SetContext(context);
    leaf = &root.AddCommand(std::make_unique<cli::Command>("op", ""));
  }
  std::shared_ptr<RunContext> context = std::make_shared<RunContext>(loadManifest(kPlainManifest));
  cli::Command root{"telvio", ""};
  cli::Command* leaf = nullptr;
  std::string& hostname = context->options.hostname;
  bool& insecure = context->options.insecure;
};

class HostResolution : public ::testing::Test {
 protected:
  const config::CLIInfo& cli() const { return tree_.context->manifest->cli; }

  void store(const std::string& host, config::HostEntry e) {
    auto hosts = config::LoadHosts(cli());
    ASSERT_TRUE(hosts);
    hosts->Set(host, std::move(e));
    ASSERT_TRUE(hosts->Save());
  }
  static config::HostEntry bearer(std::string token) {
    config::HostEntry e;
    e.auth_type = "bearer";
    e.oauth_token = std::move(token);
    return e;
  }

  TempDir dir_;
  ScopedEnv config_dir_{"TELVIO_CONFIG_DIR", dir_.Path()};
  ScopedEnv host_env_{"TELVIO_HOST", std::nullopt};
  Tree tree_;
};

TEST_F(HostResolution, OrderOfSources) {
  struct Case {
    const char* name;
    const char* flag;
    const char* env;  // nullptr: unset
    const char* default_host;
    const char* want;
  };
  const Case cases[] = {
      {"flag wins over env", "https://a.example/", "b.example", "c.example", "a.example"},
      {"env when no flag", "", "https://b.example//", "c.example", "b.example"},
      {"empty env is unset", "", "", "c.example/", "c.example"},
      {"default host", "", nullptr, " c.example ", "c.example"},
      {"http prefix kept", "http://127.0.0.1:9/", nullptr, "", "http://127.0.0.1:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.hostname = c.flag;
    ScopedEnv env("TELVIO_HOST", c.env ? std::optional<std::string>(c.env) : std::nullopt);
    auto host = chosenHost(*tree_.leaf, c.default_host);
    ASSERT_OK(host);
    EXPECT_EQ(*host, c.want);
  }
}

TEST_F(HostResolution, StoredHostsWhenNothingElseNamesOne) {
  auto none = chosenHost(*tree_.leaf, "");
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(ErrNotAuthenticated()));
  EXPECT_EQ(ClassifyError(none.error())->ExitCode(), 4);

  store("only.example", bearer("t"));
  EXPECT_EQ(chosenHost(*tree_.leaf, "").value_or("?"), "only.example");

  store("b.example", bearer("t"));
  store("A.example", bearer("t"));
  auto many = chosenHost(*tree_.leaf, "");
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().Message(),
            "multiple hosts configured ([A.example b.example only.example]); specify --hostname or $TELVIO_HOST");
  EXPECT_EQ(ClassifyError(many.error())->ExitCode(), 1);
}

TEST_F(HostResolution, TreeWithoutContextReadsDefaults) {
  cli::Command bare("telvio", "");
  const RunContext& run = ContextOf(bare);
  EXPECT_EQ(run.options.hostname, "");
  EXPECT_FALSE(run.options.insecure);
  EXPECT_EQ(run.options.output, "table");
  ScopedEnv config_home("XDG_CONFIG_HOME", dir_.Path());  // the empty manifest's hosts file is looked for there
  EXPECT_EQ(chosenHost(bare, "d.example").value_or("?"), "d.example");
}

TEST_F(HostResolution, RequiredCredentialIsLoaded) {
  tree_.hostname = "https://api.example/";
  // Without a refresh path an expired token is sent as it is.
  config::HostEntry e = bearer("tok");
  e.oauth_refresh_token = "rt";
  e.oauth_expires_at = UnixNow() - 3600;
  store("api.example", e);
  auto loaded = LoadHost(*tree_.leaf, "", {.required = true, .refresh = true});
  ASSERT_OK(loaded);
  EXPECT_EQ(loaded->host, "api.example");
  auto* b = dynamic_cast<const http::BearerAuth*>(loaded->options.auth.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Token(), "tok");
  EXPECT_FALSE(loaded->options.insecure);
  EXPECT_FALSE(loaded->options.refresh_auth);  // no refresh path in this manifest
}

TEST_F(HostResolution, TheOnlyStoredHostComesWithItsCredential) {
  store("only.example", bearer("stored"));
  auto loaded = LoadHost(*tree_.leaf, "", {.required = true, .refresh = true});
  ASSERT_OK(loaded);
  EXPECT_EQ(loaded->host, "only.example");
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(*loaded->options.auth).Token(), "stored");
}

TEST_F(HostResolution, TheRunSuppliesStreamsDebugAndUserAgent) {
  tree_.context->options.debug = true;
  tree_.context->err_fd = 2;
  tree_.context->same_origin_redirects = true;
  auto loaded = LoadHost(*tree_.leaf, "h.example", {.required = false, .refresh = true});
  ASSERT_OK(loaded);
  EXPECT_TRUE(loaded->options.debug);
  EXPECT_EQ(loaded->options.err, &tree_.leaf->Err());
  EXPECT_EQ(loaded->options.err_fd, 2);
  EXPECT_EQ(loaded->options.user_agent, "telvio");
  EXPECT_TRUE(loaded->options.same_origin_redirects);
}

TEST_F(HostResolution, MissingEntryIsAGeneralError) {
  auto loaded = LoadHost(*tree_.leaf, "localhost:8080", {.required = true, .refresh = true});
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().Message(),
            "not authenticated to localhost:8080 (run: telvio auth login --hostname localhost:8080)");
  EXPECT_FALSE(loaded.error().Is(ErrNotAuthenticated()));
  EXPECT_EQ(ClassifyError(loaded.error())->Code(), "general");
}

TEST_F(HostResolution, InsecureComesFromTheEntryOrTheFlag) {
  struct Case {
    bool stored;
    bool flag;
    bool want;
  };
  for (const Case& c :
       {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
    config::HostEntry e = bearer("t");
    e.insecure = c.stored;
    store("h.example", e);
    tree_.insecure = c.flag;
    auto loaded = LoadHost(*tree_.leaf, "h.example", {.required = true, .refresh = true});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->options.insecure, c.want) << c.stored << c.flag;
  }
}

TEST_F(HostResolution, UnknownAuthTypeFailsOnlyWhenRequired) {
  config::HostEntry e = bearer("t");
  e.auth_type = "oauth";
  store("h.example", e);
  auto required = LoadHost(*tree_.leaf, "h.example", {.required = true, .refresh = true});
  ASSERT_FALSE(required);
  EXPECT_EQ(required.error().Message(), "unknown auth type: \"oauth\"");

  tree_.insecure = true;
  auto optional = LoadHost(*tree_.leaf, "h.example", {.required = false, .refresh = true});
  ASSERT_TRUE(optional);
  EXPECT_EQ(optional->host, "h.example");
  EXPECT_EQ(optional->options.auth, nullptr);
  EXPECT_FALSE(optional->options.insecure);  // all-empty options
}

TEST_F(HostResolution, PublicOperationWithoutEntryOrFile) {
  tree_.insecure = true;
  auto no_entry = LoadHost(*tree_.leaf, "h.example", {.required = false, .refresh = true});
  ASSERT_TRUE(no_entry);
  EXPECT_EQ(no_entry->options.auth, nullptr);
  EXPECT_TRUE(no_entry->options.insecure);

  testing::WriteFile(dir_.Join("hosts.yml"), "[unclosed\n");
  auto bad_file = LoadHost(*tree_.leaf, "h.example", {.required = false, .refresh = true});
  ASSERT_TRUE(bad_file);
  EXPECT_FALSE(bad_file->options.insecure);
  auto required = LoadHost(*tree_.leaf, "h.example", {.required = true, .refresh = true});
  ASSERT_FALSE(required);
  EXPECT_TRUE(required.error().Message().starts_with("parse " + dir_.Join("hosts.yml") + ": "))
      << required.error().Message();
}

TEST_F(HostResolution, PublicOperationCarriesTheStoredCredential) {
  store("h.example", bearer("pub"));
  auto loaded = LoadHost(*tree_.leaf, "h.example", {.required = false, .refresh = true});
  ASSERT_TRUE(loaded);
  auto* b = dynamic_cast<const http::BearerAuth*>(loaded->options.auth.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Token(), "pub");
}

// With a refresh path configured: pre-emptive refresh, the 401 callback, and dry runs.
class HostRefresh : public HostResolution {
 protected:
  void SetUp() override {
    tree_.context->manifest = loadManifest(kRefreshManifest);
    server_.Routes().Post("/refresh", [this](const httplib::Request&, httplib::Response& res) {
      res.status = refresh_status_;
      res.set_content(R"({"access_token":"new-token","expires_in":3600})", "application/json");
    });
    server_.Start();
    host_ = server_.URL();
  }
  config::HostEntry expiring(int64_t in_seconds) {
    config::HostEntry e = bearer("old-token");
    e.oauth_refresh_token = "rt";
    e.oauth_expires_at = UnixNow() + in_seconds;
    return e;
  }
  size_t refreshes() const { return server_.RequestCount(); }

  testing::TestServer server_;
  std::string host_;
  int refresh_status_ = 200;
};

TEST_F(HostRefresh, ExpiringTokenIsRefreshedBeforeUse) {
  store(host_, expiring(30));
  auto loaded = LoadHost(*tree_.leaf, host_, {.required = true, .refresh = true});
  ASSERT_OK(loaded);
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(*loaded->options.auth).Token(), "new-token");
  EXPECT_TRUE(loaded->options.refresh_auth);
  auto stored = config::LoadHosts(cli())->Get(host_);
  EXPECT_EQ(stored->oauth_token, "new-token");
  EXPECT_EQ(stored->oauth_refresh_token, "rt");
}

TEST_F(HostRefresh, DryRunNeitherRefreshesNorInstallsTheCallback) {
  store(host_, expiring(-10));
  auto loaded = LoadHost(*tree_.leaf, host_, {.required = true, .refresh = false});
  ASSERT_TRUE(loaded);
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(*loaded->options.auth).Token(), "old-token");
  EXPECT_FALSE(loaded->options.refresh_auth);
  EXPECT_EQ(config::LoadHosts(cli())->Get(host_)->oauth_token, "old-token");
}

TEST_F(HostRefresh, FailedRefreshStopsRequiredButNotPublicOperations) {
  refresh_status_ = 400;
  store(host_, expiring(5));
  auto required = LoadHost(*tree_.leaf, host_, {.required = true, .refresh = true});
  ASSERT_FALSE(required);
  EXPECT_NE(required.error().As<http::HTTPError>(), nullptr);
  auto optional = LoadHost(*tree_.leaf, host_, {.required = false, .refresh = true});
  ASSERT_TRUE(optional);
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(*optional->options.auth).Token(), "old-token");
}

TEST_F(HostRefresh, CallbackAdoptsATokenStoredByAnotherProcess) {
  config::HostEntry e = expiring(3600);
  store(host_, e);
  auto loaded = LoadHost(*tree_.leaf, host_, {.required = true, .refresh = true});
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->options.refresh_auth);

  e.oauth_token = "other-process-token";
  store(host_, e);
  auto fresh = loaded->options.refresh_auth(http::Context::Background());
  ASSERT_OK(fresh);
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(**fresh).Token(), "other-process-token");
  EXPECT_EQ(refreshes(), 0u);
}

TEST_F(HostRefresh, CallbackRefreshesWhenTheStoredTokenIsTheOneInUse) {
  store(host_, expiring(3600));
  auto callback = refreshAuthFunc(tree_.context->manifest, host_, "old-token", false);
  auto fresh = callback(http::Context::Background());
  ASSERT_OK(fresh);
  EXPECT_EQ(dynamic_cast<const http::BearerAuth&>(**fresh).Token(), "new-token");
  EXPECT_EQ(refreshes(), 1u);

  auto missing = refreshAuthFunc(tree_.context->manifest, "gone.example", "x", false)(http::Context::Background());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(),
            "not authenticated to gone.example (run: telvio auth login --hostname gone.example)");
}

TEST_F(HostRefresh, A401IsRetriedWithTheRefreshedToken) {
  testing::TestServer api;
  api.Routes().Get("/x", [](const httplib::Request& req, httplib::Response& res) {
    res.status = req.get_header_value("Authorization") == "Bearer new-token" ? 200 : 401;
    res.set_content("{}", "application/json");
  });
  api.Routes().Post("/refresh", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"access_token":"new-token"})", "application/json");
  });
  api.Start();
  store(api.URL(), expiring(3600));
  auto loaded = LoadHost(*tree_.leaf, api.URL(), {.required = true, .refresh = true});
  ASSERT_TRUE(loaded);
  auto r = http::Send(http::Context::Background(),
                      {.host = loaded->host, .method = "GET", .target = "/x", .options = loaded->options});
  ASSERT_OK(r);
  EXPECT_EQ(api.RequestCount(), 3u);  // 401, refresh, retry
  EXPECT_EQ(config::LoadHosts(cli())->Get(api.URL())->oauth_expires_at, 0);
}

}  // namespace
}  // namespace quarn::runtime
