// The report of `__quarn verify`: each check by name, whether it passed and why not.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "base/error.h"

namespace quarn::verify {

struct VerifyCheck {
  std::string name;
  bool ok = true;
  std::string error;  // the failed check's text; empty when it passed
};

struct VerifyReport {
  int version = 1;
  bool ok = true;
  std::vector<VerifyCheck> checks;

  /// Appends a check; a failed one fails the report.
  void add(std::string name, const base::Status& result);
};

/// {"version", "ok", "checks": [{"name", "ok", "error" (left out when empty)}]}.
[[nodiscard]] nlohmann::ordered_json VerifyReportJson(const VerifyReport& report);

}  // namespace quarn::verify
