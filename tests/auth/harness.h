// Runs the auth commands in-process under a root with the global flags, on a chosen clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "auth/clock.h"
#include "auth/command.h"
#include "config/manifest.h"
#include "runtime/execute.h"
#include "runtime/global_flags.h"
#include "runtime/run_context.h"
#include "support/result_assert.h"

namespace quarn::auth::testing {

/// This system's own manifest: validation by GET /api/v2/users/me, the user's email, else
/// display name, else id.
inline constexpr const char* kSystemManifest =
    "cli:\n  name: telvio\n\nauth:\n  validate:\n    method: GET\n    path: /api/v2/users/me\n"
    "    display:\n      username_field: data.email\n      fallback_field: [data.displayName, data.id]\n";

/// A manifest with device login and refresh, and no validation.
inline constexpr const char* kDeviceManifest =
    "cli:\n  name: telvio\nauth:\n  login:\n    type: oauth_device\n    start_path: /device/start\n"
    "    token_path: /device/token\n    refresh_path: /device/refresh\n";

/// A clock that only moves when the code under test sleeps; sleeps are recorded.
struct FakeClock {
  Clock::TimePoint now = Clock::TimePoint(std::chrono::seconds(1'700'000'000));
  std::vector<std::chrono::seconds> sleeps;

  Clock Get() {
    return Clock{[this] { return now; },
                 [this](const http::Context&, std::chrono::nanoseconds d) -> base::Status {
                   sleeps.push_back(std::chrono::duration_cast<std::chrono::seconds>(d));
                   now += std::chrono::duration_cast<Clock::TimePoint::duration>(d);
                   return {};
                 }};
  }
};

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::shared_ptr<const config::Manifest> LoadManifest(const std::string& yaml) {
  auto m = config::Load(yaml);
  EXPECT_OK(m);
  return std::make_shared<const config::Manifest>(m ? std::move(*m) : config::Manifest{});
}

// A root with the run context and the global options the application declares.
class Root final : public cli::Command {
 public:
  explicit Root(std::shared_ptr<const config::Manifest> manifest)
      : cli::Command("telvio", ""), context_(std::make_shared<runtime::RunContext>(std::move(manifest))) {
    SetContext(context_);
    runtime::DeclareGlobalFlags(*this, context_->options, *context_->manifest);
  }

 private:
  std::shared_ptr<runtime::RunContext> context_;
};

/// Builds a fresh tree (auth family plus the hidden root login) and executes `args`
/// with `input` as standard input, as the program's top level would.
inline Outcome Run(const std::string& manifest_yaml, std::vector<std::string> args, const std::string& input = "",
                   Clock clock = RealClock()) {
  auto manifest = LoadManifest(manifest_yaml);
  Root root(manifest);
  root.AddCommand(NewCommand(*manifest, clock));
  auto login = NewLoginCommand(*manifest, clock);
  login->hidden = true;
  root.AddCommand(std::move(login));
  std::ostringstream out, err;
  std::istringstream in(input);
  root.SetArgs(std::move(args));
  root.SetOut(&out);
  root.SetErr(&err);
  root.SetIn(&in);
  Outcome o;
  o.exit_code = runtime::Execute(root, err, [](const cli::Command& r) { return runtime::ContextOf(r).options.output; });
  o.out = out.str();
  o.err = err.str();
  return o;
}

}  // namespace quarn::auth::testing
