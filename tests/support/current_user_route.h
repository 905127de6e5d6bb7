// The platform's "who am I" route, GET /api/v2/users/me, which login checks a token against.
#pragma once

#include <string>

#include "support/test_server.h"

namespace quarn::testing {

/// Answers the route with `status` and the JSON `body`, both read at each request, so a test
/// may change them between runs; the referenced values must outlive the server.
void ServeCurrentUser(TestServer& server, const int& status, const std::string& body);
/// Answers the route with the JSON `body`, and the server's default status.
void ServeCurrentUser(TestServer& server, std::string body);

}  // namespace quarn::testing
