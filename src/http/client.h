// The one road to HTTP: the exchange value, body encoding, request building, 401 refresh, Send.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exchange holds its body's JSON alternatives by value.
#include <nlohmann/json.hpp>

#include "base/error.h"
#include "http/body.h"
#include "http/client_chain.h"
#include "http/context.h"
#include "http/host_options.h"
#include "http/transport.h"

namespace quarn::http {

/// The outcome of a 2xx exchange.
struct RawResult {
  std::string body;
  int status_code = 0;
  Header header;
  std::string url;  ///< of the request that got this answer; a Location resolves against it
};

/// One request and the options it goes with: what an operation builds once, and what a
/// single send, every page, every poll and the dry run take.
struct Exchange {
  std::string host;  ///< as BaseURL reads it: a hostname, or a base URL with its scheme
  std::string method;
  std::string target;                          ///< path and query, already escaped, appended to the base URL
  std::map<std::string, std::string> headers;  ///< set last, so they override every other header
  std::string accept;                          ///< empty: "application/json"
  RequestPayload body;
  HostOptions options;
};

/// A request as it would be sent: request.body holds the encoded bytes.
struct ResolvedRequest {
  Request request;
  std::string content_type;  ///< of the encoded body; "" without a body
};

/// Builds the request: BaseURL(host) + target, the encoded body, then the credential
/// ("apply auth: ..."), Accept, User-Agent, Content-Type and the exchange's headers, each
/// replacing what came before. Fails with "empty hostname", "marshal request body: ..." or
/// the URL parser's own message.
base::Result<ResolvedRequest> Resolve(const Exchange& exchange);

/// One exchange: a RawResult for 2xx; an HTTPError (method, URL, status, whole body) for
/// any other status after retries; "<METHOD> <URL>: <cause>" for failures below HTTP. A
/// 401 with options.refresh_auth set refreshes the credential ("refresh auth after 401:
/// ...") and repeats the request once with it. On a non-2xx status the HTTPError's Body()
/// holds the response body for callers reading an error document.
base::Result<RawResult> Send(const Context& ctx, const Exchange& exchange);

/// Send to the absolute `url` as it is (a polled status location) in place of the host and
/// target, with the same headers, options, checks and 401 refresh.
base::Result<RawResult> SendTo(const Context& ctx, const Exchange& exchange, const std::string& url);

}  // namespace quarn::http
