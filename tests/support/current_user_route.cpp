#include "support/current_user_route.h"

#include <utility>

namespace quarn::testing {
namespace {

constexpr const char* kCurrentUserPath = "/api/v2/users/me";

}  // namespace

void ServeCurrentUser(TestServer& server, const int& status, const std::string& body) {
  server.Routes().Get(kCurrentUserPath, [&status, &body](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "application/json");
  });
}

void ServeCurrentUser(TestServer& server, std::string body) {
  server.Routes().Get(kCurrentUserPath, [body = std::move(body)](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
}

}  // namespace quarn::testing
