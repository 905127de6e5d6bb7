// The credential scheme of a stored host entry.
#pragma once

#include "base/error.h"
#include "config/hosts.h"
#include "http/credential.h"

namespace quarn::runtime {

/// The scheme of a stored entry by its exact auth_type: "" or "bearer" (oauth_token),
/// "basic" (basic_user, basic_password), "apikey" (api_key, api_key_header). Anything
/// else fails with "unknown auth type: <quoted auth_type>".
base::Result<http::AuthenticatorPtr> NewAuthFromHost(const config::HostEntry& entry);

}  // namespace quarn::runtime
