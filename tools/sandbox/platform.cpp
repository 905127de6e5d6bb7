#include "platform.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "lists.h"
#include "respond.h"
#include "sample_data.h"

namespace sandbox {
namespace {

using nlohmann::json;

std::string base64Decode(const std::string& in) {
  static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int value = 0, bits = -8;
  for (char c : in) {
    size_t pos = kChars.find(c);
    if (pos == std::string::npos) break;
    value = (value << 6) + static_cast<int>(pos);
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((value >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

bool authorized(const httplib::Request& req, const std::string& token) {
  const std::string auth = req.get_header_value("Authorization");
  if (auth == "Bearer " + token || req.get_header_value("X-API-Key") == token) return true;
  if (auth.starts_with("Basic ")) {
    std::string user_pass = base64Decode(auth.substr(6));
    return user_pass.substr(user_pass.find(':') + 1) == token;
  }
  return false;
}

// Long-running operations: each reports "running" twice before it is done.
struct Operations {
  std::mutex mu;
  std::map<std::string, int> polls;
  std::atomic<int> next{1};
};

}  // namespace

void Install(httplib::Server& server, const std::string& token) {
  auto ops = std::make_shared<Operations>();
  auto channels = std::make_shared<json>(Channels());
  auto channels_mu = std::make_shared<std::mutex>();

  server.set_pre_routing_handler([token](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/api/v1/health" || authorized(req, token)) return httplib::Server::HandlerResponse::Unhandled;
    Reply(res, 401, {{"status", "error"}, {"error", "unauthorized: missing or invalid credential"}});
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Get("/api/v1/health", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  server.Get("/api/v1/alerts", [](const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, Envelope(Alerts()));
  });
  server.Get("/api/v2/users/me", [](const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, Envelope(Users()[0]));
  });
  InstallLists(server);
  server.Post(R"(/api/v2/dashboards/([^/]+)/clone)", [ops](const httplib::Request& req, httplib::Response& res) {
    const json all = Dashboards();
    const std::string source = req.matches[1].str();
    if (std::none_of(all.begin(), all.end(), [&](const json& d) { return d["id"] == source; })) {
      return NotFound(res, "dashboard " + source);
    }
    std::string id = "op-" + std::to_string(ops->next++);
    {
      std::lock_guard lock(ops->mu);
      ops->polls[id] = 0;
    }
    res.set_header("Location", "/api/v2/operations/" + id + "?source=" + source);
    Reply(res, 202, {{"status", "accepted"}, {"operation", id}});
  });
  server.Get(R"(/api/v2/operations/([^/]+))", [ops](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(ops->mu);
    auto it = ops->polls.find(req.matches[1].str());
    if (it == ops->polls.end()) return NotFound(res, "operation");
    if (++it->second < 3) return Reply(res, 202, {{"status", "running"}});
    Reply(res, 200, Envelope({{"id", "901"}, {"title", "Copy of dashboard " + req.get_param_value("source")}}));
  });

  server.Get("/api/v1/channels", [channels, channels_mu](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(*channels_mu);
    Reply(res, 200, Envelope(*channels));
  });
  server.Get(R"(/api/v1/channels/([^/]+))", [channels, channels_mu](const httplib::Request& req,
                                                                    httplib::Response& res) {
    std::lock_guard lock(*channels_mu);
    for (const json& c : *channels) {
      if (std::to_string(c["id"].get<int>()) == req.matches[1].str()) return Reply(res, 200, Envelope(c));
    }
    NotFound(res, "channel");
  });
  server.Post("/api/v1/channels", [channels, channels_mu](const httplib::Request& req, httplib::Response& res) {
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("name")) {
      return Reply(res, 400, {{"status", "error"}, {"error", "name is required"}});
    }
    std::lock_guard lock(*channels_mu);
    body["id"] = channels->size() + 1;
    body["createdAt"] = "2026-12-15T00:00:00Z";
    channels->push_back(body);
    Reply(res, 201, Envelope(body));
  });

  server.Get("/api/v2/rules", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, Envelope(Rules())); });
  server.Get("/api/v2/users", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, Envelope(Users())); });
  server.Get("/api/v1/service_accounts", [](const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, Envelope(ServiceAccounts()));
  });
  server.Post("/api/v1/export_raw_data", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("format") == "jsonl") {
      res.set_content("{\"timestamp\":\"2026-12-15T01:00:00Z\",\"body\":\"GET /cart 200\"}\n", "application/x-ndjson");
      return;
    }
    res.set_content("timestamp,severity,body\n2026-12-15T01:00:00Z,INFO,GET /cart 200\n"
                    "2026-12-15T01:00:02Z,ERROR,POST /checkout 502\n",
                    "text/csv");
  });
}

}  // namespace sandbox
