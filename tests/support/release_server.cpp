#include "support/release_server.h"

#include <nlohmann/json.hpp>

#include "support/archive_builder.h"

namespace quarn::testing {

ReleaseServer::ReleaseServer() {
  server_.Routes().Get(
      R"(/repos/[^/]+/[^/]+/releases/latest)", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mu_);
        nlohmann::json doc{
            {"tag_name", tag_}, {"html_url", server_.URL() + "/releases/" + tag_}, {"assets", nlohmann::json::array()}};
        for (const ReleaseAsset& a : assets_) {
          nlohmann::json asset{{"name", a.name},
                               {"browser_download_url", a.url ? *a.url : server_.URL() + "/assets/" + a.name}};
          if (!a.no_digest) asset["digest"] = a.digest ? *a.digest : GitHubDigest(a.bytes);
          doc["assets"].push_back(std::move(asset));
        }
        res.set_content(doc.dump(), "application/json");
      });
  server_.Routes().Get(R"(/assets/(.+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/download/" + req.matches[1].str());
  });
  server_.Routes().Get(R"(/download/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    for (const ReleaseAsset& a : assets_) {
      if (a.name == req.matches[1].str()) {
        res.set_content(a.bytes, "application/octet-stream");
        return;
      }
    }
    res.status = 404;
  });
  server_.Start();
}

void ReleaseServer::Publish(const std::string& tag, std::vector<ReleaseAsset> assets) {
  std::lock_guard lock(mu_);
  tag_ = tag;
  assets_ = std::move(assets);
}

}  // namespace quarn::testing
