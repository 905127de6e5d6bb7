#include "runtime/retry.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "base/text.h"

namespace quarn::runtime {
namespace {

bool isSafeMethod(std::string_view method) { return method == "GET" || method == "HEAD" || method == "OPTIONS"; }

// A decimal integer with an optional sign, nothing else.
std::optional<long long> parseInteger(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

bool isRetryableStatus(int status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

std::chrono::nanoseconds retryBackoff(int attempt, const Response* previous) {
  if (previous != nullptr) {
    if (auto n = parseInteger(previous->header.Get("Retry-After")); n && *n >= 1 && *n <= 300) {
      return std::chrono::seconds(*n);
    }
  }
  // Beyond 2^32 s the wait no longer fits; any exchange timeout ends it long before.
  const int exponent = std::clamp(attempt - 1, 0, 32);
  return std::chrono::seconds(int64_t{1} << exponent);
}

base::Result<Response> retryTransport::RoundTrip(const Context& ctx, const Request& req) {
  std::ostream& debug_out = options_.debug_out != nullptr ? *options_.debug_out : std::cerr;
  std::optional<Response> previous;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      const auto wait = retryBackoff(attempt, &*previous);
      if (options_.debug) {
        const std::string retry_after = previous->header.Get("Retry-After");
        debug_out << "[retry " << attempt << '/' << options_.max_retries << "] " << previous->status
                  << " - waiting " << base::FormatDuration(wait) << " ("
                  << (retry_after.empty() ? std::string("backoff") : "Retry-After=" + retry_after) << ")\n";
        debug_out.flush();
      }
      // Never sleep past the deadline: the next attempt then reports the timeout.
      auto bounded = wait;
      if (auto left = ctx.Remaining()) bounded = std::min(bounded, *left);
      if (options_.sleep) {
        options_.sleep(bounded);
      } else {
        (void)SleepContext(ctx, bounded);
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

}  // namespace quarn::runtime
