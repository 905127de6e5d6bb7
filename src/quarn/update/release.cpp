#include "quarn/update/release.h"

#include <cstdlib>

#include "base/json.h"
#include "base/percent_encoding.h"
#include "base/text.h"
#include "http/client.h"

namespace quarn::update {
namespace {

// A release document lists every asset with a few hundred bytes each; more than this is
// not one.
constexpr size_t kMaxReleaseBytes = 16 << 20;

// The text member `key` of `object`; a missing or null member reads as "".
base::Result<std::string> textMember(const nlohmann::json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::string();
  if (!it->is_string()) return base::Fail(where + key + " is not a string");
  return it->get<std::string>();
}

base::Result<GitHubRelease> decodeRelease(std::string_view body) {
  auto doc = base::ParseJson(body);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->is_object()) return base::Fail("the release document is not a JSON object");
  GitHubRelease release;
  auto tag = textMember(*doc, "tag_name", "");
  if (!tag) return std::unexpected(tag.error());
  auto page = textMember(*doc, "html_url", "");
  if (!page) return std::unexpected(page.error());
  release.tag_name = std::move(*tag);
  release.html_url = std::move(*page);
  auto assets = doc->find("assets");
  if (assets == doc->end() || assets->is_null()) return release;
  if (!assets->is_array()) return base::Fail("assets is not a list");
  for (size_t i = 0; i < assets->size(); ++i) {
    const nlohmann::json& a = (*assets)[i];
    const std::string where = "assets[" + std::to_string(i) + "]";
    if (a.is_null()) {
      release.assets.emplace_back();
      continue;
    }
    if (!a.is_object()) return base::Fail(where + " is not an object");
    GitHubAsset asset;
    for (auto [key, slot] :
         {std::pair{"name", &asset.name}, std::pair{"browser_download_url", &asset.browser_download_url},
          std::pair{"digest", &asset.digest}}) {
      auto text = textMember(a, key, where + ".");
      if (!text) return std::unexpected(text.error());
      *slot = std::move(*text);
    }
    release.assets.push_back(std::move(asset));
  }
  return release;
}

}  // namespace

std::string GitHubAPIBase(std::string_view cli_name) {
  const std::string variable = base::ToUpper(cli_name) + "_GITHUB_API_BASE_URL";
  const char* value = std::getenv(variable.c_str());
  std::string_view base = base::TrimSpace(value != nullptr ? value : "");
  if (base.empty()) base = kGitHubAPIBase;
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base);
}

http::Client NewUpdateClient() {
  http::HostOptions options;
  options.environment_proxy = true;
  options.retries = -1;
  options.timeout = std::chrono::seconds(30);
  return http::HTTPClient(options);
}

base::Result<GitHubRelease> fetchLatestGitHubRelease(const http::Context& ctx, const std::string& api_base,
                                                     std::string_view owner, std::string_view repo,
                                                     const std::string& user_agent) {
  http::Request req;
  req.method = "GET";
  req.url =
      api_base + "/repos/" + base::EscapePathSegment(owner) + "/" + base::EscapePathSegment(repo) + "/releases/latest";
  req.header.Set("Accept", "application/vnd.github+json");
  req.header.Set("X-GitHub-Api-Version", "2022-11-28");
  req.header.Set("User-Agent", user_agent);
  std::string body;
  req.body_sink = [&body](int status, std::string_view piece) -> base::Status {
    if (status != 200) return {};
    if (body.size() + piece.size() > kMaxReleaseBytes) return base::Fail("the answer is larger than 16 MiB");
    body += piece;
    return {};
  };
  const std::string url = req.url;
  auto resp = NewUpdateClient().Do(ctx, std::move(req));
  if (!resp) return base::Fail(base::Error::Prefix("fetch latest release: GET " + url, resp.error()));
  if (resp->status_code != 200)
    return base::Fail("fetch latest release: GitHub returned " + base::EscapeControls(resp->status));
  auto release = decodeRelease(body);
  if (!release) return base::Fail(base::Error::Prefix("parse latest release", release.error()));
  return release;
}

}  // namespace quarn::update
