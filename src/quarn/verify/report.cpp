#include "quarn/verify/report.h"

#include <nlohmann/json.hpp>

namespace quarn::verify {

void VerifyReport::add(std::string name, const base::Status& result) {
  VerifyCheck& check = checks.emplace_back();
  check.name = std::move(name);
  if (result) return;
  check.ok = false;
  check.error = result.error().Message();
  ok = false;
}

nlohmann::ordered_json VerifyReportJson(const VerifyReport& report) {
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const VerifyCheck& c : report.checks) {
    nlohmann::ordered_json check = {{"name", c.name}, {"ok", c.ok}};
    if (!c.error.empty()) check["error"] = c.error;
    checks.push_back(std::move(check));
  }
  return {{"version", report.version}, {"ok", report.ok}, {"checks", std::move(checks)}};
}

}  // namespace quarn::verify
