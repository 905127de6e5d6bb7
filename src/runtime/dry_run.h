// The dry run: the request an operation would send, as JSON with its secrets masked.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "http/transport.h"
#include "operation/command_spec.h"

namespace quarn::http {
struct Exchange;
}  // namespace quarn::http

namespace quarn::runtime {

/// Builds the request exactly as an exchange would and describes it: method, url (sensitive
/// query values masked), headers, body, auth and output, in that order. Request-building
/// errors are returned unchanged.
base::Result<nlohmann::ordered_json> buildDryRunRequest(const http::Exchange& exchange,
                                                        const operation::CommandSpec& spec);

/// Header name to shown value, "***" for secrets and the credential's own header.
std::map<std::string, std::string> redactedDryRunHeaders(const http::Header& header, std::string_view credential_header);
/// Null without bytes; nested JSON for a JSON content type whose masked bytes parse; else a string.
nlohmann::json redactedDryRunBody(std::string_view content_type, std::string_view bytes);

/// Writes the record indented, with a final line break (whether it arrives is checked when the
/// output is flushed).
void writeDryRun(std::ostream& out, const nlohmann::ordered_json& request);

}  // namespace quarn::runtime
