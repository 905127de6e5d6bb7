// Credential schemes presented on outgoing requests: bearer token, API key header, HTTP basic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "http/transport.h"

namespace quarn::http {

/// A credential presented on outgoing requests.
class Authenticator {
 public:
  virtual ~Authenticator() = default;
  /// Adds the credential to `req`, replacing earlier values of its header. The three
  /// schemes here never fail.
  virtual base::Status Apply(Request& req) const = 0;
  /// The canonical name of the header the credential travels in. Traces mask it and
  /// redirects to another host drop it.
  [[nodiscard]] virtual std::string HeaderName() const = 0;
  /// The secret values the credential puts on the wire, masked wherever server text is shown
  /// (a server may echo them back).
  [[nodiscard]] virtual std::vector<std::string> Secrets() const = 0;
};

using AuthenticatorPtr = std::shared_ptr<const Authenticator>;

/// "Authorization: Bearer <token>"; nothing when the token is empty.
class BearerAuth final : public Authenticator {
 public:
  explicit BearerAuth(std::string token) : token_(std::move(token)) {}
  base::Status Apply(Request& req) const override;
  [[nodiscard]] std::string HeaderName() const override { return "Authorization"; }
  [[nodiscard]] std::vector<std::string> Secrets() const override { return {token_}; }
  [[nodiscard]] const std::string& Token() const { return token_; }

 private:
  std::string token_;
};

/// The key in header `header` (canonical form; "X-Api-Key" when empty); nothing when
/// the key is empty.
class APIKeyAuth final : public Authenticator {
 public:
  APIKeyAuth(std::string key, std::string header);
  base::Status Apply(Request& req) const override;
  [[nodiscard]] std::string HeaderName() const override { return header_; }
  [[nodiscard]] std::vector<std::string> Secrets() const override { return {key_}; }
  [[nodiscard]] const std::string& Key() const { return key_; }

 private:
  std::string key_;
  std::string header_;
};

/// HTTP basic authentication (RFC 7617); nothing when the user name is empty.
class BasicAuth final : public Authenticator {
 public:
  BasicAuth(std::string username, std::string password)
      : username_(std::move(username)), password_(std::move(password)) {}
  base::Status Apply(Request& req) const override;
  [[nodiscard]] std::string HeaderName() const override { return "Authorization"; }
  /// The password, and the encoded pair the header carries.
  [[nodiscard]] std::vector<std::string> Secrets() const override;
  [[nodiscard]] const std::string& Username() const { return username_; }
  [[nodiscard]] const std::string& Password() const { return password_; }

 private:
  std::string username_;
  std::string password_;
};

}  // namespace quarn::http
