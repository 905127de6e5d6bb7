#include "http/url.h"

#include <cctype>

#include "base/text.h"
#include "http/curl_lib.h"

namespace quarn::http {
namespace {

std::string plainReason(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

base::Result<std::string> ResolveReference(const std::string& base, const std::string& reference) {
  auto url = CurlURL::Create();
  if (!url) return std::unexpected(url.error());
  if (CURLUcode rc = url->SetURL(base); rc != CURLUE_OK) {
    return base::Fail(base::Quote(base) + ": " + plainReason(url->StrError(rc)));
  }
  if (CURLUcode rc = url->SetURL(reference); rc != CURLUE_OK) return base::Fail(plainReason(url->StrError(rc)));
  // The fragment never goes on the wire, and user information would become a credential
  // of its own.
  url->Clear(CURLUPART_FRAGMENT);
  url->Clear(CURLUPART_USER);
  url->Clear(CURLUPART_PASSWORD);
  auto [resolved, rc] = url->Part(CURLUPART_URL);
  if (rc != CURLUE_OK) return base::Fail(plainReason(url->StrError(rc)));
  return resolved;
}

std::optional<std::string> URLOrigin(const std::string& text) {
  auto url = CurlURL::Create();
  if (!url || url->SetURL(text) != CURLUE_OK) return std::nullopt;
  auto [scheme, rc1] = url->Part(CURLUPART_SCHEME);
  auto [host, rc2] = url->Part(CURLUPART_HOST);
  auto [port, rc3] = url->Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (rc1 != CURLUE_OK || rc2 != CURLUE_OK || host.empty()) return std::nullopt;
  return base::ToLower(scheme) + "://" + base::ToLower(host) + ":" + port;
}

}  // namespace quarn::http
