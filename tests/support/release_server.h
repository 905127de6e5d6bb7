// A loopback stand-in for GitHub's releases: the latest-release document and its assets.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/test_server.h"

namespace quarn::testing {

struct ReleaseAsset {
  std::string name;
  std::string bytes;
  /// What the document says for "digest"; nullopt: the true "sha256:..." of `bytes`.
  std::optional<std::string> digest;
  /// Leave "digest" out of the document altogether.
  bool no_digest = false;
  /// The "browser_download_url" to publish instead of this server's own (another server
  /// that misbehaves).
  std::optional<std::string> url;
};

/// Serves GET /repos/<owner>/<repo>/releases/latest for any owner and repository with the
/// release last published, and each asset at /assets/<name>, which redirects (302) to
/// /download/<name> as GitHub's download links redirect to their storage. Started on
/// construction; every request is recorded.
class ReleaseServer {
 public:
  ReleaseServer();

  /// Makes `tag` with `assets` the latest release.
  void Publish(const std::string& tag, std::vector<ReleaseAsset> assets);
  /// The API base to hand to the program: "http://127.0.0.1:<port>".
  [[nodiscard]] std::string URL() const { return server_.URL(); }
  [[nodiscard]] std::vector<RecordedRequest> Requests() const { return server_.Requests(); }

 private:
  TestServer server_;
  mutable std::mutex mu_;
  std::string tag_;
  std::vector<ReleaseAsset> assets_;
};

}  // namespace quarn::testing
