// The per-exchange HTTP client: transport chain, whole-exchange timeout, redirect policy.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "http/transport.h"

namespace quarn::http {

struct HostOptions;

/// At most this many redirects are followed.
inline constexpr int kMaxRedirects = 10;

/// Sends a request through its transport chain, following redirects itself: 301, 302
/// and 303 turn any method but GET and HEAD into GET and drop the body, 307 and 308 keep
/// both. Credential headers (Authorization, Cookie, Www-Authenticate and the exchange's
/// credential header) are dropped for good once a hop leaves the origin (scheme, host
/// and port) of the previous one; with `same_origin_only` such a hop is not made at all.
class Client {
 public:
  Client(std::shared_ptr<Transport> chain, std::chrono::nanoseconds timeout, std::string credential_header,
         bool same_origin_only = false)
      : chain_(std::move(chain)),
        timeout_(timeout),
        credential_header_(std::move(credential_header)),
        same_origin_only_(same_origin_only) {}

  /// One exchange within the client's timeout, which also bounds retries, their waits
  /// and redirects. A non-2xx status is a response; failures below HTTP, a Location that
  /// does not parse, an 11th redirect and, with `same_origin_only`, a redirect off the
  /// request's origin ("the server redirected to <url>, outside the host this session is
  /// pinned to") are errors.
  base::Result<Response> Do(const Context& ctx, Request req) const;

  [[nodiscard]] std::chrono::nanoseconds Timeout() const { return timeout_; }

 private:
  std::shared_ptr<Transport> chain_;
  std::chrono::nanoseconds timeout_;
  std::string credential_header_;
  bool same_origin_only_;
};

/// A fresh client for `options`: options.transport or a new libcurl transport (honouring
/// options.insecure and options.environment_proxy), wrapped in a retryTransport unless options.retries < 0 (0 means 3
/// retries of safe methods only, n > 0 means n retries of any method), wrapped in a
/// debugTransport when options.debug; timeout options.timeout, or 30 s when it is 0; redirects
/// kept to the request's origin when options.same_origin_redirects.
Client HTTPClient(const HostOptions& options);

}  // namespace quarn::http
