#include "http/credential.h"

#include <cstdint>

#include "base/text.h"

namespace quarn::http {
namespace {

// Standard base64 with padding. A few lines here keep libcrypto off the start-up path.
std::string base64(std::string_view in) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint32_t{static_cast<unsigned char>(in[i])} << 16) |
                 (uint32_t{static_cast<unsigned char>(in[i + 1])} << 8) | static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (size_t rest = in.size() - i; rest > 0) {
    uint32_t v = uint32_t{static_cast<unsigned char>(in[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<unsigned char>(in[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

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
  if (!username_.empty()) req.header.Set("Authorization", "Basic " + base64(username_ + ":" + password_));
  return {};
}

std::vector<std::string> BasicAuth::Secrets() const { return {password_, base64(username_ + ":" + password_)}; }

}  // namespace quarn::http
