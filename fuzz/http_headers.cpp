// Retry-After and Location: the first line is a Retry-After value, the rest a Location. The
// wait stays within its bounds; a Location resolves to a URL whose origin is the one it
// reports, so a reference that keeps the origin cannot carry the request elsewhere.
#include <chrono>
#include <string>

#include "base/text.h"
#include "fuzz_input.h"
#include "http/retry.h"
#include "http/url.h"

using namespace quarn;

namespace {

constexpr std::string_view kBase = "https://api.example.com/v1/items?page=2";
constexpr std::string_view kBaseOrigin = "https://api.example.com:443";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [retry_after, location] = fuzz::FirstLine(fuzz::Text(data, size));
  http::Response previous;
  previous.status_code = 503;
  previous.header.Set("Retry-After", std::string(retry_after));
  for (int attempt = 1; attempt <= 4; ++attempt) {
    const auto wait = http::retryBackoff(attempt, &previous);
    const auto backoff = std::chrono::seconds(1LL << (attempt - 1));
    fuzz::Check(wait == backoff || (wait >= std::chrono::seconds(1) && wait <= std::chrono::seconds(300)),
                "a Retry-After wait is 1 to 300 seconds, else the backoff", retry_after);
  }

  auto resolved = http::ResolveReference(std::string(kBase), std::string(location));
  if (!resolved) {
    fuzz::Check(!resolved.error().Message().empty(), "a refused Location says why", location);
    return 0;
  }
  const auto origin = http::URLOrigin(*resolved);
  if (!origin || *origin != kBaseOrigin) return 0;
  // Same origin: the URL must really go to the base's host, with nothing before it that a
  // client could take for the host instead.
  const std::string url = base::ToLower(*resolved);
  fuzz::Check(url.starts_with("https://api.example.com/") || url.starts_with("https://api.example.com:443/") ||
                  url.starts_with("https://api.example.com?") || url == "https://api.example.com",
              "a same-origin Location stays on the origin's host", *resolved);
  return 0;
}
