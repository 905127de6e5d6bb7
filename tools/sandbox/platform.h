// Routes of the sandbox platform: a representative slice of the platform's HTTP API.
#pragma once

#include <string>

#include <httplib.h>

namespace sandbox {

/// Registers every route; requests must carry `token` as a bearer token, an X-API-Key or a
/// basic-auth password.
void Install(httplib::Server& server, const std::string& token);

}  // namespace sandbox
