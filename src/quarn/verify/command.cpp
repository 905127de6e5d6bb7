#include "quarn/verify/command.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"
#include "catalog/catalog_build.h"
#include "catalog/catalog_capabilities.h"
#include "cli/fd_output.h"
#include "quarn/verify/contract.h"
#include "quarn/verify/isolated.h"
#include "quarn/verify/workflow.h"
#include "quarn/version.h"
#include "runtime/errors.h"
#include "runtime/global_flags.h"

namespace quarn::verify {
namespace {

class VerifyCmd final : public cli::Command {
 public:
  bool json = false;  // the report is JSON either way; the flag is kept for scripts that pass it
};

bool hasCapability(const cli::Command& root, std::string_view name) {
  const std::vector<std::string> caps = catalog::Capabilities(&root);
  return std::find(caps.begin(), caps.end(), name) != caps.end();
}

}  // namespace

VerifyReport verifyGenerated(cli::Command& root, const std::shared_ptr<const config::Manifest>& manifest,
                             const NewRootFn& new_root) {
  const std::string cli_name = manifest ? manifest->cli.name : std::string();
  const std::string version = VersionInfo().version;
  catalog::Catalog catalog = catalog::BuildCatalog(root, cli_name, version, false);
  catalog.output = runtime::PublishedOutputFormats(root);

  VerifyReport report;
  report.add("root_help", verifyRootHelp(&root, cli_name));
  report.add("commands_schema", verifyCommandsSchema(root, catalog));
  report.add("commands_json", verifyCommandsJSON(catalog));
  report.add("catalog_nonempty", verifyCatalogNonEmpty(catalog));
  for (const catalog::CatalogCommand& entry : catalog.commands) {
    report.add("commands_show:" + base::Join(entry.path, " "), verifyCatalogEntry(root, cli_name, entry));
  }
  report.add("auth_status_unauthenticated", verifyAuthStatusUnauthenticated(manifest, new_root));
  if (hasCapability(root, "skill.bundle")) report.add("skill_install", verifySkillInstall(root, cli_name));
  if (hasCapability(root, "workflow.dsl")) {
    report.add("workflow_contract", verifyWorkflowContract(catalog::BuildCatalog(root, cli_name, version, true)));
  }
  return report;
}

std::unique_ptr<cli::Command> NewVerifyCommand(std::shared_ptr<const config::Manifest> manifest, NewRootFn new_root) {
  auto cmd = std::make_unique<VerifyCmd>();
  cmd->use = "verify";
  cmd->short_ = "Verify generated CLI contract";
  cmd->Flags().Bool("json", "", false, "Emit verify JSON", &cmd->json);
  cmd->run = [manifest, new_root = std::move(new_root)](cli::Command& c,
                                                        const std::vector<std::string>&) -> base::Status {
    const VerifyReport report = verifyGenerated(c.Root(), manifest, new_root);
    c.Out() << base::WriteJsonIndented(VerifyReportJson(report));
    // A report that never arrived is the failure to tell, even when its checks failed too.
    QUARN_TRY(cli::FlushOutput(c.Out()));
    if (!report.ok) {
      return base::Fail(
          base::Error::Make<runtime::SilentExitError>("generated CLI verify failed", runtime::kExitFailure));
    }
    return {};
  };
  return cmd;
}

}  // namespace quarn::verify
