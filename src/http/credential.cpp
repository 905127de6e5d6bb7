#include "http/credential.h"

#include "base/base64.h"
#include "base/text.h"

namespace quarn::http {

base::Status BearerAuth::Apply(Request& req) const {
  if (!token_.empty()) req.header.Set("Authorization", "Bearer " + token_);
  return {};
}

APIKeyAuth::APIKeyAuth(std::string key, std::string header)
    : key_(std::move(key)), header_(base::CanonicalHeaderKey(header.empty() ? "X-API-Key" : header)) {}

base::Status APIKeyAuth::Apply(Request& req) const {
  if (!key_.empty()) req.header.Set(header_, key_);
  return {};
}

base::Status BasicAuth::Apply(Request& req) const {
  if (!username_.empty()) req.header.Set("Authorization", "Basic " + base::EncodeBase64(username_ + ":" + password_));
  return {};
}

std::vector<std::string> BasicAuth::Secrets() const {
  return {password_, base::EncodeBase64(username_ + ":" + password_)};
}

}  // namespace quarn::http
