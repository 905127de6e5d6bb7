#include "http/curl_transport.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/number.h"
#include "base/text.h"
#include "http/curl_lib.h"

namespace quarn::http {
namespace {

struct Transfer {
  const Context* ctx = nullptr;
  const BodySink* sink = nullptr;
  std::optional<base::Error> sink_error;  // why the sink refused a piece
  Response resp;
  std::vector<std::pair<std::string, std::string>> fields;  // of the last header block
  size_t header_bytes = 0;                                   // of all header blocks
  size_t body_bytes = 0;                                     // of the final response
};

std::string_view trimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// "HTTP/1.1 503 Service Unavailable" or "HTTP/2 200" (HTTP/2 carries no reason phrase,
// and a server may omit it: then the standard text stands in).
void parseStatusLine(std::string_view line, Response& resp) {
  size_t sp = line.find(' ');
  resp.proto = std::string(line.substr(0, sp));
  std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
  size_t sp2 = rest.find(' ');
  std::string_view code = rest.substr(0, sp2);
  std::string_view reason = sp2 == std::string_view::npos ? std::string_view() : trimLine(rest.substr(sp2 + 1));
  int value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  resp.status_code = value;
  if (reason.empty()) reason = StatusText(value);
  resp.status = std::string(code);
  if (!reason.empty()) resp.status += " " + std::string(reason);
}

// libcurl refuses a line over 100 KiB and, depending on its version, a block over 300 KB or none
// at all; this bound on all blocks together stays under that, so the limit and its message are ours.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  t->header_bytes += n;
  if (t->header_bytes > kMaxHeaderBytes) return 0;  // ends the transfer as a failed write
  std::string_view raw(data, n);
  if (raw.starts_with("HTTP/")) {
    // A new header block (after 1xx interim responses): start over.
    t->fields.clear();
    t->resp.headers_at.reset();
    parseStatusLine(trimLine(raw), t->resp);
    return n;
  }
  if (raw == "\r\n" || raw == "\n") {
    t->resp.headers_at = std::chrono::steady_clock::now();
    return n;
  }
  if ((raw.front() == ' ' || raw.front() == '\t') && !t->fields.empty()) {
    // Obsolete line folding: the line continues the previous field's value.
    t->fields.back().second += " " + std::string(trimLine(raw));
    return n;
  }
  size_t colon = raw.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  t->fields.emplace_back(std::string(raw.substr(0, colon)), std::string(trimLine(raw.substr(colon + 1))));
  return n;
}

// The body length the last header block announced, when it is a plain number.
std::optional<size_t> contentLength(const Transfer& t) {
  for (const auto& [name, value] : t.fields) {
    if (name.size() != 14 || strncasecmp(name.c_str(), "content-length", 14) != 0) continue;
    const auto length = base::ParseDecimalSize(value);
    return length ? std::optional<size_t>(*length) : std::nullopt;
  }
  return std::nullopt;
}

// Sizing the body once from Content-Length spares large responses repeated regrowth.
void reserveFromContentLength(Transfer& t) {
  constexpr size_t kMaxReserve = size_t{1} << 30;
  if (auto length = contentLength(t)) t.resp.body.reserve(std::min(*length, kMaxReserve));
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->body_bytes += size * count;
  if (t->sink != nullptr) {
    if (auto taken = (*t->sink)(t->resp.status_code, std::string_view(data, size * count)); !taken) {
      t->sink_error = taken.error();
      return 0;  // ends the transfer as a failed write
    }
    return size * count;
  }
  if (t->resp.body.empty()) reserveFromContentLength(*t);
  t->resp.body.append(data, size * count);
  return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->ctx->Cancelled() ? 1 : 0;
}

bool isTokenChar(unsigned char c) {
  return std::isalnum(c) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool validToken(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

bool validFieldValue(std::string_view s) {
  return std::ranges::none_of(s, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool isTLSFailure(CURLcode rc) {
  switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return true;
    default:
      return false;
  }
}

TransportErrorKind kindOf(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return TransportErrorKind::kConnect;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TransportErrorKind::kURL;
    default:
      return TransportErrorKind::kOther;
  }
}

// Named CURLE_TOO_LARGE from libcurl 8.6 on; the library loaded may be newer than its headers.
constexpr int kCurlTooLarge = 100;

// What the server did, for the ways an answer ends early; libcurl's own words name its internals.
std::optional<std::string> cutShort(CURLcode rc, const Transfer& t) {
  if (rc == CURLE_GOT_NOTHING) return "the server closed the connection without answering";
  if (rc != CURLE_PARTIAL_FILE) return std::nullopt;
  if (auto length = contentLength(t)) {
    return "the server closed the connection after " + std::to_string(t.body_bytes) + " of the " +
           std::to_string(*length) + " body bytes it announced";
  }
  return "the server closed the connection before the end of the body";
}

base::Error transportError(CURLcode rc, const char* errbuf, const CurlEasy& easy, const Context& ctx,
                           const Transfer& transfer, bool reading_body) {
  if (rc == CURLE_ABORTED_BY_CALLBACK && ctx.Cancelled()) {
    return base::Error::Make<TransportError>(reading_body ? TransportErrorKind::kRead : TransportErrorKind::kCanceled,
                                             ErrCanceled().Message(), ErrCanceled());
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    const base::Error timeout = ctx.DeadlineError();
    return base::Error::Make<TransportError>(reading_body ? TransportErrorKind::kRead : TransportErrorKind::kTimeout,
                                             timeout.Message(), timeout);
  }
  // Before the body, libcurl reports a header line over its limit as running out of memory,
  // and the cap of onHeader as a failed write.
  const bool too_large = rc == CURLE_OUT_OF_MEMORY || rc == CURLE_WRITE_ERROR || static_cast<int>(rc) == kCurlTooLarge;
  if (too_large && !reading_body) {
    return base::Error::Make<TransportError>(TransportErrorKind::kOther, "response header too large");
  }
  const TransportErrorKind kind = reading_body ? TransportErrorKind::kRead : kindOf(rc);
  if (auto early = cutShort(rc, transfer)) return base::Error::Make<TransportError>(kind, std::move(*early));
  std::string detail = errbuf[0] != '\0' ? std::string(errbuf) : easy.StrError(rc);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  if (isTLSFailure(rc)) return base::Error::Make<TransportError>(TransportErrorKind::kTLS, "tls: " + detail);
  return base::Error::Make<TransportError>(kind, base::LowerSentenceStart(std::move(detail)));
}

base::Error setupError(const std::string& what) {
  return base::Error::Make<TransportError>(TransportErrorKind::kOther, what);
}

}  // namespace

base::Result<Response> CurlTransport::RoundTrip(const Context& ctx, const Request& req) {
  if (auto err = ctx.Err()) {
    auto kind = err->Is(ErrCanceled()) ? TransportErrorKind::kCanceled : TransportErrorKind::kTimeout;
    return base::Fail(base::Error::Make<TransportError>(kind, err->Message(), *err));
  }
  if (!validToken(req.method)) return base::Fail(setupError("invalid method " + base::Quote(req.method)));
  for (const auto& [name, values] : req.header) {
    if (!validToken(name)) return base::Fail(setupError("invalid header field name " + base::Quote(name)));
    for (const auto& v : values) {
      if (!validFieldValue(v)) return base::Fail(setupError("invalid header field value for " + base::Quote(name)));
    }
  }

  auto created = CurlEasy::Create();
  if (!created) {
    return base::Fail(base::Error::Make<TransportError>(TransportErrorKind::kLoad, created.error().Message(),
                                                        created.error()));
  }
  CurlEasy& easy = *created;
  Transfer transfer;
  transfer.ctx = &ctx;
  if (req.body_sink) transfer.sink = &req.body_sink;
  char errbuf[CURL_ERROR_SIZE] = {0};

  easy.Set(CURLOPT_ERRORBUFFER, errbuf);
  easy.Set(CURLOPT_URL, req.url.c_str());
  // The target goes out exactly as built (and as a dry run shows it): no dot-segment removal.
  easy.Set(CURLOPT_PATH_AS_IS, 1L);
  easy.Set(CURLOPT_NOSIGNAL, 1L);
  // Redirects are followed by the client so that credentials never cross hosts.
  easy.Set(CURLOPT_FOLLOWLOCATION, 0L);
  easy.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  if (!environment_proxy_) {
    // Connect directly: proxy variables of the environment are not consulted.
    easy.Set(CURLOPT_PROXY, "");
    easy.Set(CURLOPT_NOPROXY, "*");
  }
  if (insecure_) {
    easy.Set(CURLOPT_SSL_VERIFYPEER, 0L);
    easy.Set(CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (auto left = ctx.Remaining()) {
    long ms = static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(*left).count());
    ms = std::max(ms, 1L);
    easy.Set(CURLOPT_TIMEOUT_MS, ms);
    easy.Set(CURLOPT_CONNECTTIMEOUT_MS, ms);
  }
  easy.Set(CURLOPT_NOPROGRESS, 0L);
  easy.Set(CURLOPT_XFERINFOFUNCTION, &onProgress);
  easy.Set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  easy.Set(CURLOPT_HEADERFUNCTION, &onHeader);
  easy.Set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  easy.Set(CURLOPT_WRITEFUNCTION, &onBody);
  easy.Set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));

  const bool sends_body = req.body.has_value() || req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  static const std::string kEmpty;
  const std::string& body = req.body ? *req.body : kEmpty;
  if (req.method == "HEAD") {
    easy.Set(CURLOPT_NOBODY, 1L);
  } else if (sends_body) {
    easy.SetOffset(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    easy.Set(CURLOPT_POSTFIELDS, body.data());
    if (req.method != "POST") easy.Set(CURLOPT_CUSTOMREQUEST, req.method.c_str());
  } else if (req.method == "GET") {
    easy.Set(CURLOPT_HTTPGET, 1L);
  } else {
    easy.Set(CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  CurlHeaderList headers(easy.Api());
  bool ok = true;
  for (const auto& [name, values] : req.header) {
    for (const auto& v : values) ok = ok && headers.Append(v.empty() ? name + ";" : name + ": " + v);
  }
  // Suppress what libcurl would add on its own, so the request carries exactly the
  // headers that were set (Content-Length and Host excepted).
  if (!req.header.Has("Accept")) ok = ok && headers.Append("Accept:");
  if (!req.header.Has("Expect")) ok = ok && headers.Append("Expect:");
  if (sends_body && !req.header.Has("Content-Type")) ok = ok && headers.Append("Content-Type:");
  if (!ok) return base::Fail(setupError("out of memory building request headers"));
  easy.Set(CURLOPT_HTTPHEADER, headers.Get());

  CURLcode rc = easy.Perform();
  if (transfer.sink_error) return base::Fail(*transfer.sink_error);
  if (rc != CURLE_OK) {
    const bool reading_body = transfer.resp.headers_at.has_value() && transfer.resp.status_code >= 200;
    return base::Fail(transportError(rc, errbuf, easy, ctx, transfer, reading_body));
  }
  // libcurl takes a connection closed inside the header block for the end of the response.
  if (!transfer.resp.headers_at) {
    return base::Fail(base::Error::Make<TransportError>(
        TransportErrorKind::kOther, "the server closed the connection before the end of the response headers"));
  }
  if (transfer.resp.status_code == 0) {
    long code = 0;
    easy.Info(CURLINFO_RESPONSE_CODE, &code);
    transfer.resp.status_code = static_cast<int>(code);
    transfer.resp.status = std::to_string(code);
    if (auto text = StatusText(static_cast<int>(code)); !text.empty()) transfer.resp.status += " " + std::string(text);
  }
  for (auto& [name, value] : transfer.fields) transfer.resp.header.Add(name, std::move(value));
  return std::move(transfer.resp);
}

}  // namespace quarn::http
