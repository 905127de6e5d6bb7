#include "quarn/run.h"

#include <unistd.h>

#include <iostream>

#include "catalog/catalog_capabilities.h"
#include "mcp/command.h"
#include "output/jq_filter.h"
#include "quarn/app.h"
#include "quarn/version.h"
#include "runtime/errors.h"
#include "runtime/execute.h"
#include "runtime/global_flags.h"
#include "runtime/run_context.h"

namespace quarn {
namespace {

// The root's options as the server takes them: the values the run parsed, and whether -o and
// --jq were given at all, since the server refuses them even at their defaults.
mcp::RootOptions serverRootOptions(const cli::Command& cmd) {
  const runtime::GlobalOptions& given = runtime::ContextOf(cmd).options;
  mcp::RootOptions root;
  root.pins = {.hostname = given.hostname, .debug = given.debug, .insecure = given.insecure};
  root.output_given = cmd.FlagChanged(runtime::kOutputFlag);
  root.jq_given = cmd.FlagChanged(output::kJqFlag);
  return root;
}

// The server's tool calls are command lines of this same program, run in-process: the
// manifest and module of this run (its version defaults stay set), each call with its own
// arguments and streams.
std::unique_ptr<cli::Command> newMcpCommand(const RunOptions& o, std::string program) {
  mcp::CommandOptions m;
  m.program = std::move(program);
  m.version = VersionInfo().version;
  m.runners = [manifest = o.manifest, mount = o.mount](const mcp::RunnerSettings& settings) {
    return InProcessRunner(manifest, mount, settings);
  };
  m.root_options = serverRootOptions;
  return mcp::NewMcpCommand(std::move(m));
}

}  // namespace

mcp::Runner InProcessRunner(std::string_view manifest, MountFn mount, mcp::RunnerSettings settings) {
  return [manifest, mount = std::move(mount), settings](const std::vector<std::string>& args, std::istream& in,
                                                        std::ostream& out, std::ostream& err) {
    RunOptions call;
    call.manifest = manifest;
    call.mount = mount;
    call.args = args;
    call.in = &in;
    call.out = &out;
    call.err = &err;
    call.same_origin_redirects = settings.same_origin_redirects;
    return Run(call);
  };
}

int Run(const RunOptions& o) {
  std::ostream& err = o.err ? *o.err : std::cerr;
  auto manifest = config::Load(o.manifest);
  if (!manifest) return runtime::FormatError(manifest.error(), "table", err);
  SetVersionDefaults(o.version, o.commit, o.date);

  // Progress lines may be drawn only when errors go to the process's own standard error.
  auto root = NewApp(std::make_shared<const config::Manifest>(std::move(*manifest)), o.err ? -1 : STDERR_FILENO,
                     o.same_origin_redirects);
  root->SetArgs(o.args);
  if (o.out) root->SetOut(o.out);
  if (o.err) root->SetErr(o.err);
  if (o.in) root->SetIn(o.in);
  if (o.mount) {
    if (auto st = o.mount(*root); !st) return runtime::FormatError(st.error(), "table", err);
  }
  root->AddCommand(newMcpCommand(o, root->Name()));
  catalog::AttachCapability(root.get(), "mcp.server");
  return runtime::Execute(*root, err, ErrorFormat);
}

}  // namespace quarn
