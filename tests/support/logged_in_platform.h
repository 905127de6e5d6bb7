// A test fixture for running build/telvio against a local stand-in of the platform, with a
// throw-away configuration directory logged in to it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace quarn::testing {

/// The token stored for the stand-in host.
inline constexpr const char* kPlatformToken = "e2e-token";

/// Add routes to server_ in SetUp, then call StartLoggedIn(); run() starts the program with
/// the configuration directory and TELVIO_HOST pointing at the server.
class LoggedInPlatform : public ::testing::Test {
 protected:
  /// Answers with `body` as application/json.
  static void Json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
  }

  /// Starts the server and stores a bearer credential for it.
  void StartLoggedIn() {
    server_.Start();
    host_ = server_.URL();
    WriteFile(dir_.Join("hosts.yml"), host_ + ":\n  auth_type: bearer\n  oauth_token: " + kPlatformToken + "\n");
  }

  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), TelvioBinary());
    return RunProcess(args, input, {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
  }

  TempDir dir_;
  TestServer server_;
  std::string host_;
};

}  // namespace quarn::testing
