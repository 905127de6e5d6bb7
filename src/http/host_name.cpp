#include "http/host_name.h"

#include "base/text.h"

namespace quarn::http {
namespace {

constexpr std::string_view kHTTP = "http://";
constexpr std::string_view kHTTPS = "https://";

// One pass of the normal form.
std::string normalizeOnce(std::string_view host) {
  host = base::TrimSpace(host);
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  // Schemes are case-insensitive: "HTTP://x" is stored as "http://x", "HTTPS://x" as "x".
  if (base::HasPrefixFold(host, kHTTP)) return std::string(kHTTP) + std::string(host.substr(kHTTP.size()));
  if (base::HasPrefixFold(host, kHTTPS)) host.remove_prefix(kHTTPS.size());
  return std::string(host);
}

}  // namespace

std::string NormalizeHostname(std::string_view host) {
  // Each step can uncover more to take off ("h / /", "https:// h"); the normal form of a normal
  // form must be itself, or a saved key reads back as another.
  std::string normal = normalizeOnce(host);
  for (std::string next = normalizeOnce(normal); next != normal; next = normalizeOnce(normal)) normal = std::move(next);
  return normal;
}

base::Result<std::string> BaseURL(std::string_view hostname) {
  std::string normal = NormalizeHostname(hostname);
  if (normal.empty()) return base::Fail("empty hostname");
  if (normal.starts_with(kHTTP)) return normal;
  return std::string(kHTTPS) + normal;
}

}  // namespace quarn::http
