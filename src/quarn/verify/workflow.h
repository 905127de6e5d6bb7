// The workflow check of `__quarn verify`: every cataloged workflow command is well formed.
#pragma once

#include <string_view>

#include "base/error.h"
#include "catalog/catalog.h"

namespace quarn::verify {

/// The workflow format this runtime reads.
inline constexpr std::string_view kWorkflowDSL = "quarn.workflow.v1";

/// Each entry of kind "workflow" has workflow metadata in kWorkflowDSL with steps that name an
/// id and an HTTP operation; a catalog without any such entry fails, since the capability
/// promised some. `catalog` should include hidden entries.
[[nodiscard]] base::Status verifyWorkflowContract(const catalog::Catalog& catalog);

}  // namespace quarn::verify
