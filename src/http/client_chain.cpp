#include "http/client_chain.h"

#include <ostream>

#include "base/text.h"
#include "http/curl_transport.h"
#include "http/host_options.h"
#include "http/redact.h"
#include "http/retry.h"
#include "http/trace.h"
#include "http/url.h"

namespace quarn::http {
namespace {

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

base::Error redirectError(std::string message) {
  return base::Error::Make<TransportError>(TransportErrorKind::kRedirect, std::move(message));
}

base::Result<std::string> resolveLocation(const std::string& base, const std::string& location) {
  auto resolved = ResolveReference(base, location);
  if (!resolved) return base::Fail(redirectError("failed to parse Location header " + base::Quote(location)));
  return resolved;
}

}  // namespace

base::Result<Response> Client::Do(const Context& parent, Request req) const {
  const Context ctx = parent.WithTimeout(timeout_);
  for (int followed = 0;; ++followed) {
    auto resp = chain_->RoundTrip(ctx, req);
    if (resp) resp->url = req.url;
    if (!resp || !isRedirect(resp->status_code)) return resp;
    const std::string location = resp->header.Get("Location");
    if (location.empty()) return resp;
    if (followed >= kMaxRedirects) {
      return base::Fail(redirectError("stopped after " + std::to_string(kMaxRedirects) + " redirects"));
    }
    auto next = resolveLocation(req.url, location);
    if (!next) return std::unexpected(next.error());

    const int code = resp->status_code;
    if (code == 301 || code == 302 || code == 303) {
      if (req.method != "GET" && req.method != "HEAD") req.method = "GET";
      req.body.reset();
      req.header.Del("Content-Type");
      req.header.Del("Content-Length");
    }
    const auto from = URLOrigin(req.url);
    if (!from || from != URLOrigin(*next)) {
      // A pinned session reaches no other origin, credential or not.
      if (same_origin_only_) {
        return base::Fail(redirectError("the server redirected to " + redactURLQuery(*next) +
                                        ", outside the host this session is pinned to"));
      }
      // Credentials belong to the origin they were issued for.
      req.header.Del("Authorization");
      req.header.Del("Www-Authenticate");
      req.header.Del("Cookie");
      if (!credential_header_.empty()) req.header.Del(credential_header_);
    }
    req.url = std::move(*next);
  }
}

Client HTTPClient(const HostOptions& options) {
  std::shared_ptr<Transport> chain =
      options.transport ? options.transport
                        : std::make_shared<CurlTransport>(options.insecure, options.environment_proxy);
  const int retries = options.retries == 0 ? 3 : options.retries;
  if (retries > 0) {
    retryTransport::Options retry;
    retry.max_retries = retries;
    retry.sleep = options.sleep;
    retry.debug = options.debug;
    retry.safe_methods_only = options.retries == 0;
    retry.err = options.err;
    chain = std::make_shared<retryTransport>(std::move(chain), std::move(retry));
  }
  std::string credential_header = options.auth ? options.auth->HeaderName() : std::string();
  if (options.debug && options.err != nullptr) {
    chain = std::make_shared<debugTransport>(std::move(chain), credential_header, SecretsOf(options), *options.err);
  }
  const auto timeout = options.timeout.count() == 0 ? std::chrono::nanoseconds(std::chrono::seconds(30))
                                                     : options.timeout;
  return Client(std::move(chain), timeout, std::move(credential_header), options.same_origin_redirects);
}

}  // namespace quarn::http
