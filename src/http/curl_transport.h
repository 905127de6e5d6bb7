// The base transport: one libcurl transfer per attempt, direct connection, no redirects.
#pragma once

#include "http/transport.h"

namespace quarn::http {

/// Sends each request on a fresh libcurl handle (no connection reuse), without following
/// redirects, bounded by the context's deadline and aborted when it is cancelled. libcurl
/// is loaded by the first call.
class CurlTransport final : public Transport {
 public:
  /// `insecure` switches off TLS certificate and host name verification. Connections go
  /// direct unless `environment_proxy`: then the proxy variables of the environment
  /// (http_proxy, https_proxy, all_proxy, no_proxy, as libcurl reads them) apply.
  explicit CurlTransport(bool insecure = false, bool environment_proxy = false)
      : insecure_(insecure), environment_proxy_(environment_proxy) {}

  /// Fails with a TransportError: kTLS errors read "tls: ...", kTimeout and kCanceled
  /// ones wrap ErrDeadlineExceeded() and ErrCanceled().
  base::Result<Response> RoundTrip(const Context& ctx, const Request& req) override;

 private:
  bool insecure_;
  bool environment_proxy_;
};

}  // namespace quarn::http
