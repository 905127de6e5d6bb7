// The retry layer: resends on 429 and transient 5xx with Retry-After or exponential waits.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>

#include "http/transport.h"

namespace quarn::http {

/// Waits for a duration. Tests inject one that records instead of sleeping.
using SleepFunc = std::function<void(std::chrono::nanoseconds)>;

/// A transport layer making up to max_retries + 1 attempts. A response is retried when
/// its status is 429, 500, 502, 503 or 504 and, with safe_methods_only, the method is
/// GET, HEAD or OPTIONS. Transport errors end the exchange at once. A wait that would end
/// past the context's deadline is not taken: the answer before it stands, with the reason
/// in its `gave_up`.
class retryTransport final : public Transport {
 public:
  struct Options {
    int max_retries = 3;
    SleepFunc sleep;  ///< empty: sleep on the calling thread, woken early by the context
    bool debug = false;  ///< writes "[retry i/n] ..." lines to err (when there is one)
    bool safe_methods_only = true;
    std::ostream* err = nullptr;  ///< nullptr: no lines
  };

  retryTransport(std::shared_ptr<Transport> inner, Options options)
      : inner_(std::move(inner)), options_(std::move(options)) {}

  /// The last response stands when the budget is spent: it is returned, not an error.
  base::Result<Response> RoundTrip(const Context& ctx, const Request& req) override;

 private:
  std::shared_ptr<Transport> inner_;
  Options options_;
};

/// The wait before attempt `attempt` (1-based retry number): the previous response's
/// Retry-After when it is a decimal integer from 1 to 300 seconds, else 2^(attempt-1) s.
std::chrono::nanoseconds retryBackoff(int attempt, const Response* previous);

/// Whether a status is worth another attempt: 429, 500, 502, 503, 504.
bool isRetryableStatus(int status);

}  // namespace quarn::http
