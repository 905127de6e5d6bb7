// The base transport: one libcurl transfer per attempt, direct connection, no redirects.
#pragma once

#include "http/transport.h"

namespace quarn::http {

/// Sends each request on a fresh libcurl handle (no connection reuse), never through a
/// proxy from the environment, without following redirects, bounded by the context's
/// deadline and aborted when it is cancelled. libcurl is loaded by the first call.
class CurlTransport final : public Transport {
 public:
  /// `insecure` switches off TLS certificate and host name verification.
  explicit CurlTransport(bool insecure = false) : insecure_(insecure) {}

  /// Fails with a TransportError: kTLS errors read "tls: ...", kTimeout and kCanceled
  /// ones wrap ErrDeadlineExceeded() and ErrCanceled().
  base::Result<Response> RoundTrip(const Context& ctx, const Request& req) override;

 private:
  bool insecure_;
};

}  // namespace quarn::http
