// Classified errors, the not-authenticated sentinel and silent exits.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "http/errors.h"

namespace quarn::runtime {

// The program's exit codes besides 0; a silent exit ends with a code of its own.
inline constexpr int kExitFailure = 1;           ///< a failure of any other kind
inline constexpr int kExitAPIError = 3;          ///< the API answered with an error
inline constexpr int kExitNotAuthenticated = 4;  ///< no host is logged in at all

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
base::Error NewNotAuthenticatedError(std::string_view cli_name);

/// Classification of an error into code, message and exit code; nullopt for none.
std::optional<QuarnError> ClassifyError(const std::optional<base::Error>& err);

/// Prints the error ("Error: msg" or the JSON envelope for "json") and returns its exit code.
int FormatError(const std::optional<base::Error>& err, std::string_view format, std::ostream& out);

}  // namespace quarn::runtime
