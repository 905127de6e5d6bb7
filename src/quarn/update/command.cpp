#include "quarn/update/command.h"

#include <iostream>

#include "base/input.h"
#include "base/text.h"
#include "quarn/update/archive.h"
#include "quarn/update/asset.h"
#include "quarn/update/download.h"
#include "quarn/update/install.h"
#include "quarn/update/release.h"
#include "quarn/update/release_version.h"
#include "quarn/version.h"

namespace quarn::update {
namespace {

class UpdateCmd final : public cli::Command {
 public:
  bool yes = false;
};

// An answer is one short word; a longer line is not one.
constexpr size_t kMaxAnswerBytes = 4096;

}  // namespace

std::unique_ptr<cli::Command> NewUpdateCommand(std::shared_ptr<const config::Manifest> manifest) {
  auto cmd = std::make_unique<UpdateCmd>();
  cmd->use = "update";
  cmd->short_ = "Update this CLI from GitHub Releases";
  cmd->Flags().Bool("yes", "", false, "Update without prompting", &cmd->yes);
  cmd->run = [manifest](cli::Command& c, const std::vector<std::string>&) -> base::Status {
    return runGitHubUpdate(c, *manifest, static_cast<UpdateCmd&>(c).yes);
  };
  return cmd;
}

bool confirmUpdate(cli::Command& cmd, std::string_view cli_name, std::string_view current, std::string_view tag) {
  cmd.Out() << "Update " << cli_name << " from " << current << " to " << tag << "? [y/N] " << std::flush;
  base::Input in = base::Input::ForStream(cmd.In());
  auto line = in.ReadLine(kMaxAnswerBytes);
  if (!line) return false;
  const std::string answer = base::ToLower(base::TrimSpace(*line));
  return answer == "y" || answer == "yes";
}

base::Status runGitHubUpdate(cli::Command& cmd, const config::Manifest& manifest, bool skip_prompt) {
  const config::GitHubUpdate& source = *manifest.update.github;
  const std::string& name = manifest.cli.name;
  const http::Context ctx = http::Context::Background();

  auto release = fetchLatestGitHubRelease(ctx, GitHubAPIBase(name), source.owner, source.repo, name);
  if (!release) return std::unexpected(release.error());
  const std::string& tag = release->tag_name;
  if (tag.empty()) return base::Fail("latest release has no tag_name");
  // The tag is the server's text: shown with its control characters escaped.
  const std::string shown_tag = base::EscapeControls(tag);
  const std::string current = VersionDefaults().version;
  auto order = compareVersions(current, tag);
  if (!order) return std::unexpected(order.error());
  if (*order == 0) {
    cmd.Out() << name << " is up to date (" << shown_tag << ")\n";
    return {};
  }
  if (*order > 0) {
    cmd.Out() << name << " is newer than latest release (" << current << " > " << shown_tag << ")\n";
    return {};
  }
  if (!skip_prompt && !confirmUpdate(cmd, name, current, shown_tag)) {
    cmd.Out() << "Update cancelled.\n";
    return {};
  }

  auto asset_name = renderUpdateAssetName(name, source.asset, tag);
  if (!asset_name) return std::unexpected(asset_name.error());
  const GitHubAsset* asset = nullptr;
  for (const GitHubAsset& a : release->assets) {
    if (a.name == *asset_name) {
      asset = &a;
      break;
    }
  }
  if (asset == nullptr) return base::Fail("release " + shown_tag + " has no asset " + base::Quote(*asset_name));
  const auto digest = sha256Digest(asset->digest);
  if (!digest) return base::Fail("release asset " + base::Quote(asset->name) + " is missing a sha256 digest");

  // Both temporary files go when they go out of scope, whichever way the command ends.
  auto download = downloadReleaseAsset(ctx, asset->name, asset->browser_download_url, *digest, name);
  if (!download) return std::unexpected(download.error());
  auto payload = updatePayloadPath(download->Path(), asset->name, name);
  if (!payload) return std::unexpected(payload.error());
  QUARN_TRY(ReplaceExecutableSlot()(*payload ? (*payload)->Path() : download->Path()));
  cmd.Out() << "Updated " << name << " to " << shown_tag << "\n";
  return {};
}

}  // namespace quarn::update
