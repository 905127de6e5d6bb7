// The one road to HTTP: base URL, body encoding, request building, 401 refresh, DoRaw.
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

/// The options of one exchange, passed by value.
struct HostOptions {
  AuthenticatorPtr auth;  ///< applied to every request built from these options; may be null
  RefreshAuthFunc refresh_auth;  ///< may be empty
  std::shared_ptr<Transport> transport;  ///< innermost transport instead of libcurl; `insecure` then has no effect
  bool insecure = false;  ///< skip TLS certificate verification
  bool environment_proxy = false;  ///< honour the environment's proxy variables (not with `transport`)
  std::chrono::nanoseconds timeout{0};  ///< whole exchange, retries and waits included; 0 = 30 s
  std::map<std::string, std::string> headers;  ///< set last, so they override every other header
  bool same_origin_redirects = false;  ///< a redirect off the request's origin fails (a session pinned to a host)
  bool debug = false;  ///< trace the exchange and retry waits
  int retries = 0;  ///< 0: 3 retries of GET/HEAD/OPTIONS; > 0: that many of any method; < 0: none
  std::string user_agent;  ///< empty: no User-Agent header
  std::string accept;  ///< empty: "application/json"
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

/// A request as it would be sent: request.body holds the encoded bytes.
struct ResolvedRequest {
  Request request;
  std::string content_type;  ///< of the encoded body; "" without a body
};

/// "https://" + host unless it starts with "http://" or "https://" (in any case; the
/// scheme is then written in lower case), trimmed, trailing slashes removed. Fails with
/// "empty hostname" for a blank one.
base::Result<std::string> BaseURL(std::string_view hostname);

/// Builds the request: base URL + `path` (already escaped, query attached), the encoded
/// body, then the credential ("apply auth: ..."), Accept, User-Agent, Content-Type and
/// options.headers, each replacing what came before. Fails with "empty hostname",
/// "marshal request body: ..." or the URL parser's own message.
base::Result<ResolvedRequest> resolveRequest(std::string_view hostname, std::string_view method,
                                             std::string_view path, const RequestPayload& body,
                                             const HostOptions& options);

/// One exchange: a RawResult for 2xx; an HTTPError (method, URL, status, whole body) for
/// any other status after retries; "<METHOD> <URL>: <cause>" for failures below HTTP. A
/// 401 with options.refresh_auth set refreshes the credential ("refresh auth after 401:
/// ...") and repeats the request once with it.
base::Result<RawResult> DoRawFull(const Context& ctx, std::string_view hostname, std::string_view method,
                                  std::string_view path, const RequestPayload& body, const HostOptions& options);

/// DoRawFull to the absolute `url` as it is (a polled status location), with the same
/// options, checks and 401 refresh.
base::Result<RawResult> DoRawFullURL(const Context& ctx, const std::string& url, std::string_view method,
                                     const RequestPayload& body, const HostOptions& options);

/// DoRawFull's body. On a non-2xx status the error is the HTTPError, whose Body() holds
/// the response body for callers reading an error document.
base::Result<std::string> DoRaw(const Context& ctx, std::string_view hostname, std::string_view method,
                                std::string_view path, const RequestPayload& body, const HostOptions& options);

}  // namespace quarn::http
