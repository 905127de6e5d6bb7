// The one road to HTTP: the exchange value, body encoding, request building, 401 refresh, Send.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "http/body.h"
#include "http/client_chain.h"
#include "http/context.h"
#include "http/credential.h"
#include "http/retry.h"
#include "http/transport.h"

namespace quarn::http {

/// Called at most once per exchange after a 401 to obtain a fresh credential.
using RefreshAuthFunc = std::function<base::Result<AuthenticatorPtr>(const Context&)>;

/// What every exchange with a host shares: the credential, transport, limits and streams.
struct HostOptions {
  AuthenticatorPtr auth;  ///< applied to every request built from these options; may be null
  RefreshAuthFunc refresh_auth;  ///< may be empty
  std::shared_ptr<Transport> transport;  ///< innermost transport instead of libcurl; `insecure` then has no effect
  bool insecure = false;  ///< skip TLS certificate verification
  bool environment_proxy = false;  ///< honour the environment's proxy variables (not with `transport`)
  std::chrono::nanoseconds timeout{0};  ///< whole exchange, retries and waits included; 0 = 30 s
  bool same_origin_redirects = false;  ///< a redirect off the request's origin fails (a session pinned to a host)
  bool debug = false;  ///< trace the exchange and retry waits
  int retries = 0;  ///< 0: 3 retries of GET/HEAD/OPTIONS; > 0: that many of any method; < 0: none
  std::string user_agent;  ///< empty: no User-Agent header
  SleepFunc sleep;  ///< retry waits; empty = sleep on this thread (tests inject a recorder)
  std::ostream* err = nullptr;  ///< the command's error stream: trace, retry lines, progress; nullptr: none
  int err_fd = -1;  ///< the descriptor `err` writes to when known (progress lines want a terminal); -1: unknown
  std::vector<std::string> secrets;  ///< stored credential values besides auth's own, masked in server text shown
};

/// The values masked wherever the exchange shows server text (errors, traces): `auth`'s
/// secrets and `secrets`.
std::vector<std::string> SecretsOf(const HostOptions& options);

/// No body, raw bytes (sent as they are, with Content-Type application/json), a form (sent
/// as application/x-www-form-urlencoded with keys in byte order), or a JSON value (sent
/// compact, as application/json).
using RequestPayload = std::variant<std::monostate, BodyBytes, FormValues, nlohmann::json, nlohmann::ordered_json>;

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
