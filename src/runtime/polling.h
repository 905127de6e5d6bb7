// Waiting for a long-running operation by polling its status location on the same host.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/error.h"
#include "http/context.h"

namespace quarn::http {
struct Exchange;
}  // namespace quarn::http

namespace quarn::runtime {

class ProgressSink;

/// How long PollUntilDone keeps asking when no limit is given.
inline constexpr std::chrono::seconds kPollTimeout{300};
/// The first wait between polls; each later one doubles, up to kPollMaxWait.
inline constexpr std::chrono::seconds kPollFirstWait{1};
inline constexpr std::chrono::seconds kPollMaxWait{30};

/// Seams and limit of PollUntilDone; the defaults are the real ones.
struct PollSettings {
  std::chrono::nanoseconds timeout{0};  ///< 0 or less: kPollTimeout
  /// The clock the limit is measured on; empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> now;
  /// Receives "waiting for the operation: N polls, Xs elapsed"; nullptr: options.err
  /// when standard error is a terminal. No progress at all when options.debug is set.
  ProgressSink* progress = nullptr;
};

/// GETs `location`, resolved against `from` (the URL of the request that returned it),
/// with the headers and options of `first`, the exchange that was answered (so retries,
/// tracing and the 401 refresh apply to each poll), until the answer is not 202, and
/// returns that answer's body. A 202 with a Location header moves the polling there,
/// resolved against that poll's URL. Every resolved URL must be on the origin of
/// `first.host` (scheme, host and port, default ports counted). The first poll is sent at
/// once, later ones after waits of 1, 2, 4, ... 30 s, slept by options.sleep when set; the
/// limit is tested before each poll. Fails with BaseURL's error for an empty host, "parse
/// polling location: ..." for an unreadable location, "cross-host polling location
/// \"...\"" for one on another origin, a poll's own error (an HTTPError for a non-2xx
/// status), the context's error when it ends during a wait, or "polling timed out after
/// 5m0s" (the limit as duration text).
base::Result<std::string> PollUntilDone(const http::Context& ctx, const http::Exchange& first, const std::string& from,
                                        const std::string& location, const PollSettings& settings = {});

}  // namespace quarn::runtime
