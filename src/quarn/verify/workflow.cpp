#include "quarn/verify/workflow.h"

#include "base/text.h"

namespace quarn::verify {

base::Status verifyWorkflowContract(const catalog::Catalog& catalog) {
  bool found = false;
  for (const catalog::CatalogCommand& entry : catalog.commands) {
    if (entry.kind != "workflow") continue;
    found = true;
    const std::string command = "workflow command " + base::Quote(base::Join(entry.path, " "));
    if (!entry.workflow) return base::Fail(command + " missing workflow metadata");
    const catalog::CatalogWorkflow& wf = *entry.workflow;
    if (wf.dsl != kWorkflowDSL) return base::Fail(command + " DSL = " + base::Quote(wf.dsl));
    if (wf.steps.empty()) return base::Fail(command + " has no steps");
    for (const catalog::CatalogWorkflowStep& step : wf.steps) {
      if (step.id.empty()) return base::Fail(command + " has a step with empty id");
      if (step.http.method.empty() || step.http.path_template.empty()) {
        return base::Fail(command + " step " + base::Quote(step.id) + " missing operation HTTP metadata");
      }
    }
  }
  if (!found) return base::Fail("workflow capability is present but no workflow commands are cataloged");
  return {};
}

}  // namespace quarn::verify
