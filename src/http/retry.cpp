#include "http/retry.h"

#include <algorithm>
#include <ostream>
#include <optional>
#include <string>

#include "base/number.h"
#include "base/text.h"

namespace quarn::http {
namespace {

bool isSafeMethod(std::string_view method) { return method == "GET" || method == "HEAD" || method == "OPTIONS"; }

// The previous answer's Retry-After when it is a usable wait: 1 to 300 seconds.
std::optional<std::chrono::seconds> retryAfter(const Response* previous) {
  if (previous == nullptr) return std::nullopt;
  const auto n = base::ParseDecimalInt64(previous->header.Get("Retry-After"));
  if (!n || *n < 1 || *n > 300) return std::nullopt;
  return std::chrono::seconds(*n);
}

// Why a wait that would outlast the exchange is not taken; the server's wait reads in its own
// unit, seconds.
std::string gaveUp(std::chrono::nanoseconds wait, std::optional<std::chrono::seconds> asked, const Context& ctx) {
  const std::string what =
      asked ? "Retry-After " + std::to_string(asked->count()) + "s" : "backoff " + base::FormatDuration(wait);
  const auto limit = ctx.Timeout();
  if (!limit) return "gave up: " + what + " would end past the deadline";
  return "gave up: " + what + (wait > *limit ? " is beyond the " : " would end past the ") +
         base::FormatDuration(*limit) + " limit";
}

}  // namespace

bool isRetryableStatus(int status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

std::chrono::nanoseconds retryBackoff(int attempt, const Response* previous) {
  if (auto asked = retryAfter(previous)) return *asked;
  // Beyond 2^32 s the wait no longer fits; any exchange timeout ends it long before.
  const int exponent = std::clamp(attempt - 1, 0, 32);
  return std::chrono::seconds(int64_t{1} << exponent);
}

base::Result<Response> retryTransport::RoundTrip(const Context& ctx, const Request& req) {
  std::ostream* err = options_.debug ? options_.err : nullptr;
  std::optional<Response> previous;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      const auto wait = retryBackoff(attempt, &*previous);
      const std::string prefix =
          "[retry " + std::to_string(attempt) + '/' + std::to_string(options_.max_retries) + "] " + base::EscapeControls(previous->status);
      // A wait that would end past the deadline only trades the server's answer for a timeout.
      if (auto left = ctx.Remaining(); left && wait > *left) {
        previous->gave_up = gaveUp(wait, retryAfter(&*previous), ctx);
        if (err != nullptr) *err << prefix << " - " << previous->gave_up << '\n' << std::flush;
        return std::move(*previous);
      }
      if (err != nullptr) {
        const std::string retry_after = previous->header.Get("Retry-After");
        *err << prefix << " - waiting " << base::FormatDuration(wait) << " ("
                  << (retry_after.empty() ? std::string("backoff") : "Retry-After=" + base::EscapeControls(retry_after)) << ")\n"
                  << std::flush;
      }
      if (options_.sleep) {
        options_.sleep(wait);
      } else {
        (void)SleepContext(ctx, wait);
      }
    }
    auto resp = inner_->RoundTrip(ctx, req);
    if (!resp) return resp;
    const bool retryable =
        isRetryableStatus(resp->status_code) && (!options_.safe_methods_only || isSafeMethod(req.method));
    if (!retryable || attempt >= options_.max_retries) return resp;
    previous = std::move(*resp);
  }
}

}  // namespace quarn::http
