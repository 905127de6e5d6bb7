// What a command run knows beyond its own flags: the manifest it was built from and the values
// of the root's global options. The application root owns one and hands it down the tree, so
// nothing below reads a flag of the root by name or a manifest from a process global, and two
// applications can run side by side in one process.
#pragma once

#include <memory>
#include <string>

#include "cli/command.h"
#include "config/manifest.h"

namespace quarn::runtime {

/// The root's global options as parsed.
struct GlobalOptions {
  std::string hostname;
  std::string output = "table";
  std::string jq;
  bool insecure = false;
  bool debug = false;
};

struct RunContext final : cli::Context {
  explicit RunContext(std::shared_ptr<const config::Manifest> m) : manifest(std::move(m)) {}

  std::shared_ptr<const config::Manifest> manifest;  ///< never null
  GlobalOptions options;
  /// The descriptor behind the root's error stream when it is the process's own (a progress
  /// line is drawn only on a terminal); -1 when the caller gave another stream.
  int err_fd = -1;
  /// Set by a caller that pins every run to the host it names (the MCP server's sessions): no
  /// exchange follows a redirect to another origin.
  bool same_origin_redirects = false;
};

/// The context of the tree `cmd` belongs to. A tree without one (a bare command in a test)
/// reads an empty manifest and default options.
[[nodiscard]] const RunContext& ContextOf(const cli::Command& cmd);

}  // namespace quarn::runtime
