// Skill bundles read from a directory of a GitHub repository at the commit a ref names.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "kelpa/bundle.h"

namespace kelpa {

/// The variable's value without trailing "/", or `fallback` when that leaves nothing.
[[nodiscard]] std::string envBaseURL(const char* name, std::string_view fallback);

/// Each "/"-separated segment escaped as a URL path segment (base::EscapePathSegment),
/// joined by "/" again.
[[nodiscard]] std::string escapePath(std::string_view path);
/// `path` without leading and trailing "/".
[[nodiscard]] std::string_view trimGitHubPath(std::string_view path);

/// The body of a GET of `url` (User-Agent "kelpa", 30 seconds at most, through the proxy the
/// environment names, if any). Fails with
/// "github request failed: <url>" for a status outside 200-299 and with "GET <url>: <cause>"
/// when no answer came.
[[nodiscard]] quarn::base::Result<std::string> getBytes(const std::string& url);

/// Resolves the ref to a commit through GitHub's REST API (KELPA_GITHUB_API_BASE_URL),
/// lists the commit's tree and downloads every file below the bundle's directory from the
/// raw-content service (KELPA_GITHUB_RAW_BASE_URL), one after another. Fails with "invalid
/// github bundle" (an empty owner, repository, path or ref), "invalid github commit",
/// "github bundle path not found", the errors of getBytes, the JSON reader's, and those of
/// normalizeSkillFiles.
[[nodiscard]] quarn::base::Result<ResolvedBundle> resolveGitHubBundle(const GitHubBundleOptions& options);

}  // namespace kelpa
