// The newest release of a GitHub repository, read through GitHub's REST API.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "http/client_chain.h"
#include "http/context.h"

namespace quarn::update {

/// GitHub's public REST API.
inline constexpr std::string_view kGitHubAPIBase = "https://api.github.com";

/// One downloadable file of a release.
struct GitHubAsset {
  std::string name;
  std::string browser_download_url;
  std::string digest;  ///< "sha256:" and 64 hexadecimal digits, as GitHub publishes it
};

struct GitHubRelease {
  std::string tag_name;
  std::string html_url;
  std::vector<GitHubAsset> assets;
};

/// The API base of the update: the environment variable <NAME>_GITHUB_API_BASE_URL
/// (the CLI name upper-cased) when set and not blank, else kGitHubAPIBase; trailing "/"
/// removed.
[[nodiscard]] std::string GitHubAPIBase(std::string_view cli_name);

/// The client of every update exchange: certificate verification on, the environment's
/// proxy settings, no retries, 30 seconds for each request and its whole body.
[[nodiscard]] http::Client NewUpdateClient();

/// GET <api_base>/repos/<owner>/<repo>/releases/latest (owner and repository escaped as path
/// segments) with Accept "application/vnd.github+json", X-GitHub-Api-Version "2022-11-28"
/// and User-Agent `user_agent`. Fails with "fetch latest release: <transport failure>",
/// "fetch latest release: GitHub returned 404 Not Found" for any status but 200, and "parse
/// latest release: <reason>" for a document that is not a release.
[[nodiscard]] base::Result<GitHubRelease> fetchLatestGitHubRelease(const http::Context& ctx,
                                                                   const std::string& api_base, std::string_view owner,
                                                                   std::string_view repo,
                                                                   const std::string& user_agent);

}  // namespace quarn::update
