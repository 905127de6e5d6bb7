// Sample records the sandbox serves: realistic shapes, invented values.
#pragma once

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

}  // namespace sandbox
