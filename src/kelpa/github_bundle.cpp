#include "kelpa/github_bundle.h"

#include <chrono>
#include <cstdlib>

#include "base/json.h"
#include "base/percent_encoding.h"
#include "http/client.h"
#include "http/client_chain.h"
#include "kelpa/bundle_normalize.h"

namespace kelpa {
namespace {

using nlohmann::json;
using quarn::base::Fail;
using quarn::base::Result;

constexpr std::string_view kAPIBase = "https://api.github.com";
constexpr std::string_view kRawBase = "https://raw.githubusercontent.com";

Result<json> getJSON(const std::string& url) {
  auto body = getBytes(url);
  if (!body) return std::unexpected(body.error());
  auto doc = quarn::base::ParseJson(*body);
  if (!doc) return Fail("read " + url + ": " + doc.error().Message());
  return doc;
}

// The text at `path` (keys from the top) of a GitHub document; "" when anything on the way
// is missing. Anything there but text is an error.
Result<std::string> textAt(const json& doc, std::initializer_list<const char*> path, const std::string& url) {
  const json* at = &doc;
  std::string where;
  for (const char* key : path) {
    where += where.empty() ? key : std::string(".") + key;
    if (!at->is_object()) return std::string();
    auto it = at->find(key);
    if (it == at->end() || it->is_null()) return std::string();
    at = &*it;
  }
  if (!at->is_string()) return Fail("read " + url + ": " + where + " is not a string");
  return at->get<std::string>();
}

struct TreeEntry {
  std::string path;
  std::string type;
  std::string mode;
};

Result<TreeEntry> treeEntry(const json& entry, const std::string& url) {
  TreeEntry t;
  for (auto [key, field] : {std::pair{"path", &t.path}, std::pair{"type", &t.type}, std::pair{"mode", &t.mode}}) {
    auto value = textAt(entry, {key}, url);
    if (!value) return std::unexpected(value.error());
    *field = std::move(*value);
  }
  return t;
}

}  // namespace

std::string envBaseURL(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  std::string_view v = value != nullptr ? value : "";
  while (v.ends_with('/')) v.remove_suffix(1);
  return std::string(v.empty() ? fallback : v);
}

std::string escapePath(std::string_view path) {
  std::string out;
  for (;;) {
    const size_t slash = path.find('/');
    out += quarn::base::EscapePathSegment(path.substr(0, slash));
    if (slash == std::string_view::npos) return out;
    out += '/';
    path.remove_prefix(slash + 1);
  }
}

std::string_view trimGitHubPath(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

Result<std::string> getBytes(const std::string& url) {
  quarn::http::HostOptions options;
  options.timeout = std::chrono::seconds(30);
  options.retries = -1;
  options.environment_proxy = true;
  const quarn::http::Client client = quarn::http::HTTPClient(options);
  quarn::http::Request req{.method = "GET", .url = url, .header = {}, .body = std::nullopt};
  req.header.Set("User-Agent", "kelpa");
  auto resp = client.Do(quarn::http::Context::Background(), std::move(req));
  if (!resp) return Fail(quarn::base::Error::Prefix("GET " + url, resp.error()));
  if (resp->status_code < 200 || resp->status_code > 299) return Fail("github request failed: " + url);
  return std::move(resp->body);
}

Result<ResolvedBundle> resolveGitHubBundle(const GitHubBundleOptions& o) {
  const std::string path(trimGitHubPath(o.path));
  if (o.owner.empty() || o.repo.empty() || path.empty() || o.ref.empty()) return Fail("invalid github bundle");
  const std::string api = envBaseURL("KELPA_GITHUB_API_BASE_URL", kAPIBase);
  const std::string raw = envBaseURL("KELPA_GITHUB_RAW_BASE_URL", kRawBase);
  const std::string repo = quarn::base::EscapePathSegment(o.owner) + "/" + quarn::base::EscapePathSegment(o.repo);

  const std::string commit_url = api + "/repos/" + repo + "/commits/" + quarn::base::EscapePathSegment(o.ref);
  auto commit = getJSON(commit_url);
  if (!commit) return std::unexpected(commit.error());
  auto sha = textAt(*commit, {"sha"}, commit_url);
  if (!sha) return std::unexpected(sha.error());
  auto tree_sha = textAt(*commit, {"commit", "tree", "sha"}, commit_url);
  if (!tree_sha) return std::unexpected(tree_sha.error());
  if (sha->empty() || tree_sha->empty()) return Fail("invalid github commit");

  const std::string tree_url =
      api + "/repos/" + repo + "/git/trees/" + quarn::base::EscapePathSegment(*tree_sha) + "?recursive=1";
  auto tree = getJSON(tree_url);
  if (!tree) return std::unexpected(tree.error());
  const json empty = json::array();
  const json* entries = &empty;
  if (tree->is_object() && tree->contains("tree") && !(*tree)["tree"].is_null()) entries = &(*tree)["tree"];
  if (!entries->is_array()) return Fail("read " + tree_url + ": tree is not a list");

  const std::string prefix = path + "/";
  std::vector<SkillFile> files;
  for (const json& item : *entries) {
    auto entry = treeEntry(item, tree_url);
    if (!entry) return std::unexpected(entry.error());
    if (entry->type != "blob" || !entry->path.starts_with(prefix)) continue;
    auto contents =
        getBytes(raw + "/" + repo + "/" + quarn::base::EscapePathSegment(*sha) + "/" + escapePath(entry->path));
    if (!contents) return std::unexpected(contents.error());
    files.push_back({entry->path.substr(prefix.size()), std::move(*contents), entry->mode == "100755" ? 0755u : 0644u});
  }
  if (files.empty()) return Fail("github bundle path not found");

  auto normalized = normalizeSkillFiles(std::move(files));
  if (!normalized) return std::unexpected(normalized.error());
  ResolvedBundle out;
  out.files = std::move(*normalized);
  out.source = "github";
  out.source_id = "github:" + o.owner + "/" + o.repo + "/" + path;
  out.version = o.ref;
  out.provenance = {{"owner", o.owner}, {"repo", o.repo}, {"path", path}, {"ref", o.ref}, {"resolvedCommit", *sha}};
  return out;
}

}  // namespace kelpa
