// One HTTP attempt as data: headers, request, response, and the transport seam.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "http/context.h"

namespace quarn::http {

/// HTTP header fields keyed by canonical name ("Content-Type"), each with its values.
class Header {
 public:
  using Map = std::map<std::string, std::vector<std::string>>;

  /// Replaces every value of `name` with `value`.
  void Set(std::string_view name, std::string value);
  /// Appends `value` to the values of `name`.
  void Add(std::string_view name, std::string value);
  /// Removes `name` altogether.
  void Del(std::string_view name);
  /// The first value of `name`, or "" when there is none.
  [[nodiscard]] std::string Get(std::string_view name) const;
  /// Whether `name` has at least one value.
  [[nodiscard]] bool Has(std::string_view name) const;
  /// All values of `name`, or nullptr.
  [[nodiscard]] const std::vector<std::string>* Values(std::string_view name) const;

  [[nodiscard]] const Map& Fields() const { return fields_; }
  [[nodiscard]] bool Empty() const { return fields_.empty(); }
  [[nodiscard]] Map::const_iterator begin() const { return fields_.begin(); }
  [[nodiscard]] Map::const_iterator end() const { return fields_.end(); }

  bool operator==(const Header&) const = default;

 private:
  Map fields_;
};

/// Takes a response body piece by piece, with the status of the answer it belongs to. An
/// error it returns ends the exchange with that error.
using BodySink = std::function<base::Status(int status, std::string_view piece)>;

/// An outgoing request. The body is held in memory, so it can be sent again by
/// retries and 307/308 redirects.
struct Request {
  std::string method;
  std::string url;  ///< absolute, query included
  Header header;
  std::optional<std::string> body;  ///< nullopt: no body
  /// When set, response bodies (a redirect's too, told apart by its status) go here
  /// instead of into Response::body, so a large download never sits in memory. Such an
  /// exchange is not for the retry layer: the sink has already seen the first answer.
  BodySink body_sink;
};

/// A received response with its whole body.
struct Response {
  int status_code = 0;
  std::string status;  ///< "503 Service Unavailable": code and reason phrase
  std::string proto;   ///< "HTTP/1.1", "HTTP/2"
  Header header;
  std::string body;
  /// The URL of the request that got this answer (the last one when redirects were followed).
  std::string url;
  /// When the header block was complete; the trace measures up to here.
  std::optional<std::chrono::steady_clock::time_point> headers_at;
  /// Why retrying stopped before its budget was spent ("gave up: Retry-After 300s is beyond
  /// the 30s limit"), empty otherwise; the error of this answer carries it.
  std::string gave_up;
};

/// What went wrong below HTTP: kept apart from status codes, which are not errors here.
enum class TransportErrorKind { kConnect, kTLS, kTimeout, kCanceled, kRedirect, kURL, kLoad, kRead, kOther };

/// "connect", "tls", "timeout", "canceled", "redirect", "url", "load", "read" or "other".
std::string_view ToString(TransportErrorKind kind);

/// A failed exchange below HTTP. TLS failures carry the text "tls: " so that callers
/// printing only text (login) can still tell them apart; kRead is a failure after the
/// response headers arrived, while the body was being read.
class TransportError final : public base::ErrorPayload {
 public:
  TransportError(TransportErrorKind kind, std::string message, std::optional<base::Error> cause = std::nullopt)
      : kind_(kind), message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  const base::Error* Cause() const override { return cause_ ? &*cause_ : nullptr; }
  [[nodiscard]] TransportErrorKind Kind() const { return kind_; }

 private:
  TransportErrorKind kind_;
  std::string message_;
  std::optional<base::Error> cause_;
};

/// Sends one request and returns its response, whatever the status. Layers (tracing,
/// retries) wrap an inner Transport; the base transport talks to the network.
class Transport {
 public:
  virtual ~Transport() = default;
  /// One exchange of `req`, bounded by `ctx`. Fails only below HTTP (TransportError
  /// for the built-in transports); every status, 4xx and 5xx included, is a response.
  virtual base::Result<Response> RoundTrip(const Context& ctx, const Request& req) = 0;
};

/// The standard reason phrase of an HTTP status code, "" when unknown.
std::string_view StatusText(int code);

}  // namespace quarn::http
