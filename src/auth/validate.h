// Checking a credential at login against the manifest's validation request, and reading its answer.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/manifest.h"
#include "http/context.h"
#include "http/host_options.h"
#include "runtime/auth_scheme.h"

namespace quarn::auth {

/// Sends the `validate` request (method, default GET, and path on `host`) with `auth` and
/// returns the user name found at display.username_field, else at the first of
/// display.fallback_fields that yields one ("" when none does, or without a `validate`
/// block, when nothing is sent).
/// A zero options.timeout becomes 10 s. Fails with the request's error unchanged,
/// "decode response: ...", "decode response: unexpected trailing data", or
/// "validation assertion failed: ..." when the assert block is not met.
base::Result<std::string> validateWithAuth(const http::Context& ctx, const std::string& host,
                                           http::AuthenticatorPtr auth,
                                           const std::optional<config::AuthValidate>& validate,
                                           http::HostOptions options);

/// Parses one JSON value followed only by white space. Numbers are kept as their literal
/// text (held as strings), as the validation fields show them.
base::Result<nlohmann::json> decodeLiteralJson(std::string_view body);

/// The value at a dot-only path ("data.user.name", "items.0.id"): object members by
/// exact name, array elements by a decimal index (optionally signed). nullptr when the
/// path is empty, has an empty segment or does not lead anywhere; a null reached at the
/// end is found.
const nlohmann::json* pluck(const nlohmann::json& doc, std::string_view path);

/// The value at `path` as text: strings as they are, numbers as their literal text,
/// booleans as "true"/"false"; "" when not found, null, an object or an array.
std::string pluckString(const nlohmann::json& doc, std::string_view path);

/// False for null, a blank string, an empty array or object; true for every number and
/// boolean.
bool nonEmpty(const nlohmann::json& value);

}  // namespace quarn::auth
