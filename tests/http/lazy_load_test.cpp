#include <dlfcn.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "http/client.h"
#include "support/test_server.h"

namespace quarn::http {
namespace {

bool curlLoaded() {
  void* h = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (h != nullptr) ::dlclose(h);
  return h != nullptr;
}

// Runs in a fresh process (threadsafe death-test style re-executes the binary), so
// earlier tests cannot have loaded the library already.
void buildThenSend() {
  if (curlLoaded()) std::exit(2);
  HostOptions o;
  o.auth = std::make_shared<BearerAuth>("t");
  auto built = Resolve({.host = "h", .method = "POST", .target = "/x", .body = nlohmann::json{{"a", 1}}, .options = o});
  if (!built || curlLoaded()) std::exit(3);
  testing::TestServer server;
  server.Routes().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.Start();
  auto r = Send(Context::Background(), {.host = server.URL(), .method = "GET", .target = "/x"});
  if (!r || r->body != "ok" || !curlLoaded()) std::exit(4);
  std::exit(0);
}

TEST(LazyCurl, LoadedOnlyByTheFirstExchange) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(buildThenSend(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quarn::http
