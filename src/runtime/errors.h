// Classified errors, the not-authenticated sentinel, HTTP errors and silent exits.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quarn::runtime {

/// An error classified for the top level: machine code, message and exit code.
class QuarnError final : public base::ErrorPayload {
 public:
  QuarnError(std::string code, std::string message, int exit_code, std::optional<base::Error> cause)
      : code_(std::move(code)), message_(std::move(message)), exit_code_(exit_code), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  const base::Error* Cause() const override { return cause_ ? &*cause_ : nullptr; }
  const std::string& Code() const { return code_; }
  int ExitCode() const { return exit_code_; }

 private:
  std::string code_;
  std::string message_;
  int exit_code_;
  std::optional<base::Error> cause_;
};

/// A non-2xx HTTP response.
class HTTPError final : public base::ErrorPayload {
 public:
  HTTPError(std::string method, std::string url, int status, std::string body)
      : method_(std::move(method)), url_(std::move(url)), status_(status), body_(std::move(body)) {}
  /// "METHOD URL: HTTP status: <first 200 bytes of the body, trimmed>".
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

/// An error that ends the process with its own exit code and no message.
class SilentExitError final : public base::ErrorPayload {
 public:
  SilentExitError(std::string message, int code) : message_(std::move(message)), code_(code) {}
  std::string Message() const override { return message_; }
  int SilentExitCode() const { return code_; }

 private:
  std::string message_;
  int code_;
};

/// The process-wide "not authenticated" sentinel.
const base::Error& ErrNotAuthenticated();

/// "not logged in to any <cli> host; run `<cli> auth login` to authenticate: not authenticated".
base::Error NewNotAuthenticatedError();

/// Classification of an error into code, message and exit code; nullopt for none.
std::optional<QuarnError> ClassifyError(const std::optional<base::Error>& err);

/// Prints the error ("Error: msg" or the JSON envelope for "json") and returns its exit code.
int FormatError(const std::optional<base::Error>& err, std::string_view format, std::ostream& out);

}  // namespace quarn::runtime
