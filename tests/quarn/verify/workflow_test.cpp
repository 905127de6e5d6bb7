// The workflow check of verify, on catalogs holding workflow entries in every broken shape.
#include "quarn/verify/workflow.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace quarn::verify {
namespace {

catalog::CatalogWorkflowStep step(std::string id, std::string method, std::string path) {
  return {std::move(id), "op", {std::move(method), std::move(path), ""}};
}

catalog::CatalogCommand workflow(std::optional<catalog::CatalogWorkflow> wf) {
  catalog::CatalogCommand e;
  e.kind = "workflow";
  e.path = {"triage"};
  e.workflow = std::move(wf);
  return e;
}

TEST(VerifyWorkflow, EveryWorkflowEntryIsWellFormed) {
  const catalog::CatalogWorkflow good{"quarn.workflow.v1", "list", {step("list", "GET", "/api/v1/alerts")}};
  catalog::CatalogCommand operation;
  operation.kind = "operation";
  operation.path = {"alerts", "get-alerts"};

  struct Case {
    const char* name;
    std::vector<catalog::CatalogCommand> entries;
    std::string want;
  };
  const Case cases[] = {
      {"good", {operation, workflow(good)}, ""},
      {"no workflow entries", {operation}, "workflow capability is present but no workflow commands are cataloged"},
      {"no metadata", {workflow(std::nullopt)}, R"(workflow command "triage" missing workflow metadata)"},
      {"other dsl", {workflow(catalog::CatalogWorkflow{"quarn.workflow.v2", "", good.steps})},
       R"(workflow command "triage" DSL = "quarn.workflow.v2")"},
      {"no steps", {workflow(catalog::CatalogWorkflow{"quarn.workflow.v1", "", {}})},
       R"(workflow command "triage" has no steps)"},
      {"step without id", {workflow(catalog::CatalogWorkflow{"quarn.workflow.v1", "", {step("", "GET", "/a")}})},
       R"(workflow command "triage" has a step with empty id)"},
      {"step without method",
       {workflow(catalog::CatalogWorkflow{"quarn.workflow.v1", "", {step("a", "GET", "/a"), step("b", "", "/b")}})},
       R"(workflow command "triage" step "b" missing operation HTTP metadata)"},
      {"step without path", {workflow(catalog::CatalogWorkflow{"quarn.workflow.v1", "", {step("a", "GET", "")}})},
       R"(workflow command "triage" step "a" missing operation HTTP metadata)"},
      {"first failure wins", {workflow(good), workflow(std::nullopt), workflow(catalog::CatalogWorkflow{})},
       R"(workflow command "triage" missing workflow metadata)"},
  };
  for (const Case& c : cases) {
    catalog::Catalog catalog;
    catalog.commands = c.entries;
    const base::Status st = verifyWorkflowContract(catalog);
    EXPECT_EQ(testing::ErrorText(st), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quarn::verify
