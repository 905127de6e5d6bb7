#include "runtime/auth_scheme.h"

#include "base/text.h"

namespace quarn::runtime {
base::Result<http::AuthenticatorPtr> NewAuthFromHost(const config::HostEntry& entry) {
  const std::string& type = entry.auth_type;
  if (type.empty() || type == "bearer") return std::make_shared<http::BearerAuth>(entry.oauth_token);
  if (type == "basic") return std::make_shared<http::BasicAuth>(entry.basic_user, entry.basic_password);
  if (type == "apikey") return std::make_shared<http::APIKeyAuth>(entry.api_key, entry.api_key_header);
  return base::Fail("unknown auth type: " + base::Quote(type));
}

}  // namespace quarn::runtime
