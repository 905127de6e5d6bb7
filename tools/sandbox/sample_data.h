// Sample records the sandbox serves: realistic shapes, invented values.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace sandbox {

nlohmann::json Alerts();
nlohmann::json Dashboards();
nlohmann::json Channels();
nlohmann::json Rules();
nlohmann::json Users();
nlohmann::json ServiceAccounts();
nlohmann::json IngestionKeys();
nlohmann::json Metrics();
/// The state changes of one rule, newest last.
nlohmann::json RuleTimeline(const std::string& rule_id);

}  // namespace sandbox
