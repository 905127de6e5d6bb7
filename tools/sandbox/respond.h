// What every route of the sandbox answers with: JSON bodies and the platform's envelope.
#pragma once

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace sandbox {

inline void Reply(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(2), "application/json");
}

/// {"status": "success", "data": data}, as the platform wraps every answer.
inline nlohmann::json Envelope(nlohmann::json data) { return {{"status", "success"}, {"data", std::move(data)}}; }

inline void NotFound(httplib::Response& res, const std::string& what) {
  Reply(res, 404, {{"status", "error"}, {"error", what + " not found"}});
}

/// The integer query parameter `name`, else `fallback` (also for one that is not a number).
inline int IntParam(const httplib::Request& req, const char* name, int fallback) {
  if (!req.has_param(name)) return fallback;
  try {
    return std::stoi(req.get_param_value(name));
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace sandbox
