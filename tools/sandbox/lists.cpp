#include "lists.h"

#include <algorithm>
#include <string>

#include "respond.h"
#include "sample_data.h"

namespace sandbox {
namespace {

using nlohmann::json;

// Items [from, from + count) of `items`.
json slice(const json& items, int from, int count) {
  json out = json::array();
  const int end = std::min(static_cast<int>(items.size()), from + std::max(count, 0));
  for (int i = std::max(from, 0); i < end; ++i) out.push_back(items[i]);
  return out;
}

}  // namespace

void InstallLists(httplib::Server& server) {
  // Offset paging: offset counts the items before the page.
  server.Get("/api/v2/dashboards", [](const httplib::Request& req, httplib::Response& res) {
    const json all = Dashboards();
    json page = slice(all, IntParam(req, "offset", 0), IntParam(req, "limit", 100));
    Reply(res, 200, Envelope({{"dashboards", std::move(page)}, {"total", all.size()}}));
  });
  // Page numbers from 1, and the page count beside the keys.
  server.Get("/api/v2/gateway/ingestion_keys", [](const httplib::Request& req, httplib::Response& res) {
    const json all = IngestionKeys();
    const int page = IntParam(req, "page", 1), per_page = std::max(IntParam(req, "per_page", 10), 1);
    const int count = static_cast<int>(all.size());
    json keys = slice(all, (page - 1) * per_page, per_page);
    json paging = {{"page", page}, {"per_page", per_page}, {"pages", (count + per_page - 1) / per_page}, {"total", count}};
    Reply(res, 200, Envelope({{"keys", std::move(keys)}, {"_pagination", std::move(paging)}}));
  });
  // A cursor the caller sends back in "cursor": the index of the next state change.
  server.Get(R"(/api/v2/rules/([^/]+)/history/timeline)", [](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("start") || !req.has_param("end")) {
      return Reply(res, 400, {{"status", "error"}, {"error", "start and end are required"}});
    }
    const json all = RuleTimeline(req.matches[1].str());
    const int from = IntParam(req, "cursor", 0), limit = IntParam(req, "limit", 100);
    json data = {{"items", slice(all, from, limit)}, {"total", all.size()}};
    if (from + limit < static_cast<int>(all.size())) data["nextCursor"] = std::to_string(from + limit);
    Reply(res, 200, Envelope(std::move(data)));
  });
  // The platform names a next cursor here, but the operation has no parameter to send it in.
  server.Get("/api/v2/metrics", [](const httplib::Request& req, httplib::Response& res) {
    const json all = Metrics();
    const int limit = IntParam(req, "limit", 100);
    json data = {{"metrics", slice(all, 0, limit)}};
    if (limit < static_cast<int>(all.size())) data["nextCursor"] = std::to_string(limit);
    Reply(res, 200, Envelope(std::move(data)));
  });
}

}  // namespace sandbox
