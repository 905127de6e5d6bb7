#include "http/client.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "base/json.h"
#include "base/percent_encoding.h"
#include "base/text.h"
#include "http/errors.h"
#include "http/host_name.h"
#include "http/redact.h"

namespace quarn::http {
namespace {

struct EncodedBody {
  std::optional<std::string> bytes;
  std::string content_type;
};

struct BodyEncoder {
  base::Result<EncodedBody> operator()(std::monostate) const { return EncodedBody{}; }
  base::Result<EncodedBody> operator()(const BodyBytes& raw) const {
    return EncodedBody{raw.bytes, "application/json"};
  }
  base::Result<EncodedBody> operator()(const FormValues& form) const {
    std::string out;
    for (const auto& [key, values] : form) {
      for (const auto& value : values) {
        if (!out.empty()) out += '&';
        out += base::EscapeQueryComponent(key) + "=" + base::EscapeQueryComponent(value);
      }
    }
    return EncodedBody{std::move(out), "application/x-www-form-urlencoded"};
  }
  template <class Json>
  base::Result<EncodedBody> operator()(const Json& value) const {
    auto text = base::EncodeJson(value, base::JsonLayout::kCompact);
    if (!text) return base::Fail(base::Error::Prefix("marshal request body", text.error()));
    return EncodedBody{std::move(*text), "application/json"};
  }
};

base::Result<EncodedBody> encodeRequestBody(const RequestPayload& body) {
  return std::visit(BodyEncoder{}, body);
}

// The checks of a strict URL parser that libcurl would otherwise make only at send
// time, so a dry run rejects what a real exchange would.
base::Status validateURL(const std::string& url) {
  auto fail = [&](const std::string& why) { return base::Fail("parse " + base::Quote(url) + ": " + why); };
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return fail("invalid control character in url");
  }
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  size_t start = scheme_end + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string_view authority = std::string_view(url).substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("missing ']' in host");
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return fail("invalid port " + base::Quote(rest) + " after host");
    port = rest;
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  if (!port.empty()) {
    for (char c : port.substr(1)) {
      if (c < '0' || c > '9') return fail("invalid port " + base::Quote(port) + " after host");
    }
  }
  static constexpr std::string_view kHostSpecials = "-._~!$&'()*+,;=:[]<>\"%";
  for (char c : host) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) != 0 || kHostSpecials.find(c) != std::string_view::npos) continue;
    return fail("invalid character " + base::Quote(std::string(1, c)) + " in host name");
  }
  return {};
}

// Steps applied in order; each later one replaces what an earlier one set.
base::Result<Request> newRequest(const Exchange& exchange, const std::string& url, std::optional<std::string> body,
                                 const std::string& content_type, const AuthenticatorPtr& auth) {
  QUARN_TRY(validateURL(url));
  Request req{exchange.method, url, Header(), std::move(body)};
  if (auth) {
    if (auto applied = auth->Apply(req); !applied) {
      return base::Fail(base::Error::Prefix("apply auth", applied.error()));
    }
  }
  req.header.Set("Accept", exchange.accept.empty() ? "application/json" : exchange.accept);
  if (!exchange.options.user_agent.empty()) req.header.Set("User-Agent", exchange.options.user_agent);
  if (!content_type.empty()) req.header.Set("Content-Type", content_type);
  for (const auto& [name, value] : exchange.headers) req.header.Set(name, value);
  return req;
}

// The one place where a non-2xx status becomes an HTTPError.
base::Result<RawResult> sendOnce(const Context& ctx, const Request& req, const HostOptions& options) {
  auto resp = HTTPClient(options).Do(ctx, req);
  if (!resp) {
    if (const auto* te = resp.error().As<TransportError>(); te != nullptr && te->Kind() == TransportErrorKind::kRead) {
      return base::Fail(base::Error::Prefix("read response", resp.error()));
    }
    return base::Fail(base::Error::Prefix(req.method + " " + redactURLQuery(req.url), resp.error()));
  }
  if (resp->status_code >= 200 && resp->status_code <= 299) {
    return RawResult{std::move(resp->body), resp->status_code, std::move(resp->header), std::move(resp->url)};
  }
  // The error's body is shown (message, JSON envelope, tool result): a credential the server
  // echoes is masked in it before anything can show it.
  auto failure = base::Error::Make<HTTPError>(req.method, req.url, resp->status_code,
                                              maskSecrets(resp->body, SecretsOf(options)));
  if (resp->gave_up.empty()) return base::Fail(std::move(failure));
  return base::Fail(base::Error::Wrap(failure.Message() + "; " + resp->gave_up, failure));
}

base::Result<ResolvedRequest> resolveAt(const Exchange& exchange, const std::string& url) {
  auto encoded = encodeRequestBody(exchange.body);
  if (!encoded) return std::unexpected(encoded.error());
  auto req = newRequest(exchange, url, std::move(encoded->bytes), encoded->content_type, exchange.options.auth);
  if (!req) return std::unexpected(req.error());
  return ResolvedRequest{std::move(*req), std::move(encoded->content_type)};
}

// One exchange of a built request, repeated once with a fresh credential after a 401.
base::Result<RawResult> sendBuilt(const Context& ctx, const Exchange& exchange, const ResolvedRequest& resolved) {
  const HostOptions& options = exchange.options;
  const Request& first = resolved.request;
  auto result = sendOnce(ctx, first, options);
  if (result || !options.refresh_auth) return result;
  const auto* http_error = result.error().As<HTTPError>();
  if (http_error == nullptr || http_error->Status() != 401) return result;

  auto fresh = options.refresh_auth(ctx);
  if (!fresh) return base::Fail(base::Error::Prefix("refresh auth after 401", fresh.error()));
  HostOptions again = options;
  again.auth = std::move(*fresh);
  again.refresh_auth = nullptr;
  auto retry = newRequest(exchange, first.url, first.body, resolved.content_type, again.auth);
  if (!retry) return std::unexpected(retry.error());
  return sendOnce(ctx, *retry, again);
}

}  // namespace

base::Result<ResolvedRequest> Resolve(const Exchange& exchange) {
  auto base_url = BaseURL(exchange.host);
  if (!base_url) return std::unexpected(base_url.error());
  return resolveAt(exchange, *base_url + exchange.target);
}

base::Result<RawResult> Send(const Context& ctx, const Exchange& exchange) {
  auto resolved = Resolve(exchange);
  if (!resolved) return std::unexpected(resolved.error());
  return sendBuilt(ctx, exchange, *resolved);
}

base::Result<RawResult> SendTo(const Context& ctx, const Exchange& exchange, const std::string& url) {
  auto resolved = resolveAt(exchange, url);
  if (!resolved) return std::unexpected(resolved.error());
  return sendBuilt(ctx, exchange, *resolved);
}

}  // namespace quarn::http
