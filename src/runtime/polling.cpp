#include "runtime/polling.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "base/percent_encoding.h"
#include "base/text.h"
#include "http/client.h"
#include "http/host_name.h"
#include "http/url.h"
#include "runtime/progress.h"

namespace quarn::runtime {
namespace {

using base::Fail;
using std::chrono::nanoseconds;

// A reference that names a scheme other than http(s) ("mailto:x", "ftp:y") is another
// origin, whether or not the URL parser knows the scheme.
bool otherScheme(std::string_view ref) {
  size_t colon = ref.find(':');
  if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(ref[0]))) return false;
  const std::string_view scheme = ref.substr(0, colon);
  const bool well_formed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
  const std::string lower = base::ToLower(scheme);
  return well_formed && lower != "http" && lower != "https";
}

// The URL to GET for `location`, resolved against the request that returned it, and only
// on the host's own origin: a status URL never takes the credential to another server.
// The URL parser passes a broken escape on as it is, so it is checked here.
base::Result<std::string> pollTarget(const std::string& origin, const std::string& from, const std::string& location) {
  const auto unreadable = [&](const std::string& reason) {
    return Fail(base::Error::Prefix("parse polling location",
                                    base::Error::New("parse " + base::Quote(location) + ": " + reason)));
  };
  auto url = http::ResolveReference(from, location);
  if (!url) {
    if (otherScheme(location)) return Fail("cross-host polling location " + base::Quote(location));
    return unreadable(url.error().Message());
  }
  if (auto broken = base::BrokenEscape(location); !broken.empty()) {
    return unreadable("invalid escape " + base::Quote(broken));
  }
  if (http::URLOrigin(*url) != origin) return Fail("cross-host polling location " + base::Quote(location));
  return url;
}

std::string waitLine(int polls, nanoseconds elapsed) {
  return "waiting for the operation: " + std::to_string(polls) + (polls == 1 ? " poll, " : " polls, ") +
         base::FormatDuration(std::chrono::duration_cast<std::chrono::seconds>(elapsed)) + " elapsed";
}

}  // namespace

base::Result<std::string> PollUntilDone(const http::Context& ctx, const http::Exchange& first, const std::string& from,
                                        const std::string& location, const PollSettings& settings) {
  auto base_url = http::BaseURL(first.host);
  if (!base_url) return Fail(base_url.error());
  const auto origin = http::URLOrigin(*base_url);
  if (!origin) return Fail("invalid hostname " + base::Quote(first.host));
  http::Exchange poll = first;
  poll.method = "GET";
  poll.body = std::monostate{};
  const http::HostOptions& options = poll.options;

  const nanoseconds timeout = settings.timeout > nanoseconds::zero() ? settings.timeout : nanoseconds(kPollTimeout);
  auto now = settings.now ? settings.now : [] { return std::chrono::steady_clock::now(); };
  const auto start = now();
  const auto deadline = start + timeout;
  std::unique_ptr<ProgressSink> owned;
  ProgressLine progress(ChooseProgress(settings.progress, options.debug, options.err, options.err_fd, owned));

  nanoseconds wait = kPollFirstWait;
  std::string current_from = from;
  std::string current = location;
  for (int polls = 1; now() <= deadline; ++polls) {
    auto target = pollTarget(*origin, current_from, current);
    if (!target) return Fail(target.error());
    auto resp = http::SendTo(ctx, poll, *target);
    if (!resp) return Fail(resp.error());
    if (resp->status_code != 202) return std::move(resp->body);
    if (std::string next = resp->header.Get("Location"); !next.empty()) {
      current = std::move(next);
      current_from = std::move(resp->url);
    }

    progress.Show(waitLine(polls, now() - start));
    if (options.sleep) {
      options.sleep(wait);
    } else {
      (void)http::SleepContext(ctx, wait);
    }
    wait = std::min<nanoseconds>(wait * 2, kPollMaxWait);
    if (auto err = ctx.Err()) return Fail(*err);
  }
  return Fail("polling timed out after " + base::FormatDuration(timeout));
}

}  // namespace quarn::runtime
