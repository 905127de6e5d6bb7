#include "runtime/dry_run.h"

#include <ostream>

#include "base/json.h"
#include "catalog/catalog_entry.h"
#include "catalog/catalog_json.h"
#include "http/client.h"
#include "http/redact.h"

namespace quarn::runtime {

std::map<std::string, std::string> redactedDryRunHeaders(const http::Header& header, std::string_view credential_header) {
  return http::redactHeaders(header, credential_header);
}

nlohmann::json redactedDryRunBody(std::string_view content_type, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  std::string masked = http::redactDebugBody(content_type, bytes);
  if (content_type.starts_with("application/json")) {
    if (auto doc = base::ParseJson(masked)) return std::move(*doc);
  }
  return masked;
}

base::Result<nlohmann::ordered_json> buildDryRunRequest(const http::Exchange& exchange,
                                                        const operation::CommandSpec& spec) {
  auto resolved = http::Resolve(exchange);
  if (!resolved) return base::Fail(resolved.error());
  const http::Request& request = resolved->request;
  const http::AuthenticatorPtr& credential = exchange.options.auth;
  const std::string credential_header = credential ? credential->HeaderName() : "";

  nlohmann::ordered_json out;
  out["method"] = request.method;
  out["url"] = http::redactURLQuery(request.url);
  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [name, value] : redactedDryRunHeaders(request.header, credential_header)) headers[name] = value;
  out["headers"] = std::move(headers);
  out["body"] = redactedDryRunBody(request.header.Get("Content-Type"), request.body.value_or(""));

  nlohmann::ordered_json auth;
  const bool is_public = spec.security && spec.security->public_;
  auth["required"] = !is_public;
  auth["public"] = is_public;
  if (spec.security && !spec.security->scopes.empty()) auth["scopes"] = spec.security->scopes;
  out["auth"] = std::move(auth);
  // The catalog's own form, so the two can never disagree.
  out["output"] = *base::ParseOrderedJson(catalog::CatalogOutputJson(catalog::catalogOutput(spec.output)));
  return out;
}

void writeDryRun(std::ostream& out, const nlohmann::ordered_json& request) { out << base::WriteJsonIndented(request); }

}  // namespace quarn::runtime
