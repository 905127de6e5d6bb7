#include "mcp/command.h"

#include "base/text.h"
#include "cli/args.h"
#include "mcp/serve.h"
#include "mcp/session.h"
#include "mcp/tools.h"

namespace quarn::mcp {
namespace {

constexpr const char* kCatalogTools = "catalog";
constexpr const char* kOperationTools = "operations";

// Root flags that shape what the command line prints: a tool result is always the call's
// whole JSON response, so the server refuses them rather than ignore them.
base::Status refuseRootFlags(const RootOptions& root) {
  if (root.output_given) return base::Fail("mcp serve: -o has no meaning for the server; tool results are always JSON");
  if (root.jq_given) {
    return base::Fail("mcp serve: --jq has no meaning for the server; tool results are whole JSON responses");
  }
  return {};
}

class ServeCommand final : public cli::Command {
 public:
  explicit ServeCommand(CommandOptions options)
      : Command("serve", "Serve the API to AI agents over MCP on standard input and output"),
        options_(std::move(options)) {
    const std::string& p = options_.program;
    long_ =
        "Serve the API as Model Context Protocol tools over standard input and output, for a coding agent to\n"
        "start as a subprocess. Calls run in-process through the same path as the command line: the stored\n"
        "credentials, retries, paging and polling. Only operations that read (GET, HEAD) are listed and run\n"
        "unless --allow-write is given.\n\n"
        "Of the global flags, --hostname pins the host for the whole session (a call that the server\n"
        "redirects to another host fails), --insecure skips TLS certificate verification in every call, and\n"
        "--debug traces every call's exchanges on standard error. -o and --jq are refused: tool results are\n"
        "always whole JSON responses.";
    example = "  " + p + " mcp serve\n  " + p + " mcp serve --tools operations --hostname " + p + ".example.com\n  " +
              p + " mcp serve --allow-write";
    args = cli::NoArgs();
    Flags().String("tools", "", kCatalogTools,
                   "Tools to offer: catalog (search, show and call) or operations (search and one per operation)",
                   &tools_);
    Flags().Bool("allow-write", "", false, "Allow operations that change data (anything but GET and HEAD)",
                 &allow_write_);
    RegisterFlagCompletion("tools", [](cli::Command&, std::string_view) {
      return std::vector<std::string>{kCatalogTools, kOperationTools};
    });
    run = [this](cli::Command& cmd, const std::vector<std::string>&) { return serve(cmd); };
  }

 private:
  base::Status serve(cli::Command& cmd) const {
    if (tools_ != kCatalogTools && tools_ != kOperationTools) {
      return base::Fail("invalid value " + base::Quote(tools_) + " for --tools: expected catalog or operations");
    }
    const RootOptions root = options_.root_options(cmd);
    QUARN_TRY(refuseRootFlags(root));
    ToolsOptions o;
    o.program = options_.program;
    o.mode = tools_ == kOperationTools ? ToolMode::kOperations : ToolMode::kCatalog;
    o.allow_write = allow_write_;
    o.pins = root.pins;
    const RunnerSettings settings{.same_origin_redirects = !o.pins.hostname.empty()};
    Tools tools(options_.runners(settings), std::move(o), cmd.Err());
    Session session({options_.program, options_.version}, tools);
    return Serve(cmd.In(), cmd.Out(), session);
  }

  CommandOptions options_;
  std::string tools_;
  bool allow_write_ = false;
};

}  // namespace

std::unique_ptr<cli::Command> NewMcpCommand(CommandOptions options) {
  auto mcp = std::make_unique<cli::Command>("mcp", "Serve the API to AI agents over the Model Context Protocol");
  mcp->SetChildrenLoader(
      [options = std::move(options)](cli::Command& group) { group.AddCommand(NewServeCommand(options)); });
  return mcp;
}

std::unique_ptr<cli::Command> NewServeCommand(CommandOptions options) {
  return std::make_unique<ServeCommand>(std::move(options));
}

}  // namespace quarn::mcp
