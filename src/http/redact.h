// Masking of secrets in traces and dry runs: sensitive names, JSON members, name=value text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/transport.h"

namespace quarn::http {

/// What a masked secret is replaced with.
inline constexpr std::string_view kRedacted = "***";

/// Whether a header, JSON member or text pair name holds a secret: after lower-casing,
/// exactly cookie, set-cookie, authorization, proxy-authorization or x-api-key, or
/// containing token, key, secret, password or credential anywhere.
bool isSensitiveDebugName(std::string_view name);

/// Whether a member name holds environment-variable pairs: lower-cased and without "_"
/// and "-", it is env, envvars or environmentvariables.
bool isDebugEnvVarContainer(std::string_view name);

/// The media type of a Content-Type value, lower-cased and without parameters; nullopt
/// when the value is empty or its type is malformed (malformed parameters are ignored).
std::optional<std::string> mediaTypeOf(std::string_view content_type);

/// `body` with its secrets masked: for exactly application/json, sensitive members and
/// the values of environment-variable pairs become "***", sensitive name=value pairs inside
/// strings are masked, and the document is re-encoded compactly with sorted keys; otherwise (or when nothing was masked that way, or the
/// JSON does not parse) sensitive name=value pairs of the text are masked.
std::string redactDebugBody(std::string_view content_type, std::string_view body);

/// `text` with each field (split at line breaks, "&" and ";") of the form name=value,
/// whose trimmed name is sensitive and whose value is not empty, replaced by name=***.
std::string redactDebugText(std::string_view text);

/// `url` with the values of query parameters whose names are sensitive replaced by
/// "***" (token=***), and so the name=value pairs of its fragment, so that a trace or dry
/// run line never shows them.
std::string redactURLQuery(std::string_view url);

/// Values shorter than this are not looked for: masking every "k" of a text would leave
/// nothing readable, and so short a secret is no secret.
inline constexpr size_t kMinMaskedSecret = 6;

/// `text` with every occurrence of each value of `secrets` of at least kMinMaskedSecret
/// bytes, as it is or written inside a JSON string, replaced by "***": the stored credential
/// that a server echoes is masked whatever name it comes under. Longer values go first.
std::string maskSecrets(std::string_view text, const std::vector<std::string>& secrets);

/// Whether a header is shown masked: its name is sensitive, or it is the header that
/// carries the exchange's credential (`credential_header`, may be empty).
bool isSensitiveHeader(std::string_view name, std::string_view credential_header);

/// Header name to shown value: "***" for sensitive headers, else the values, with sensitive
/// query values of URLs masked, joined by ", ".
std::map<std::string, std::string> redactHeaders(const Header& header, std::string_view credential_header);

}  // namespace quarn::http
