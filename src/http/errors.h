// The error value of a non-2xx HTTP answer.
#pragma once

#include <string>

#include "base/error.h"

namespace quarn::http {

/// A non-2xx HTTP response.
class HTTPError final : public base::ErrorPayload {
 public:
  HTTPError(std::string method, std::string url, int status, std::string body)
      : method_(std::move(method)), url_(std::move(url)), status_(status), body_(std::move(body)) {}
  /// "METHOD URL: HTTP status: <first 200 bytes of the body, trimmed>", with sensitive query
  /// values and body members masked as the trace masks them (redact.h).
  std::string Message() const override;
  const std::string& Method() const { return method_; }
  const std::string& URL() const { return url_; }
  int Status() const { return status_; }
  const std::string& Body() const { return body_; }

 private:
  std::string method_;
  std::string url_;
  int status_;
  std::string body_;
};

}  // namespace quarn::http
