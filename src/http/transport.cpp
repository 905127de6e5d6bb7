#include "http/transport.h"

#include <algorithm>

#include "base/text.h"

namespace quarn::http {

void Header::Set(std::string_view name, std::string value) {
  fields_[base::CanonicalHeaderKey(name)] = {std::move(value)};
}

void Header::Add(std::string_view name, std::string value) {
  fields_[base::CanonicalHeaderKey(name)].push_back(std::move(value));
}

void Header::Del(std::string_view name) { fields_.erase(base::CanonicalHeaderKey(name)); }

std::string Header::Get(std::string_view name) const {
  const auto* values = Values(name);
  return values == nullptr || values->empty() ? std::string() : values->front();
}

bool Header::Has(std::string_view name) const {
  const auto* values = Values(name);
  return values != nullptr && !values->empty();
}

const std::vector<std::string>* Header::Values(std::string_view name) const {
  auto it = fields_.find(base::CanonicalHeaderKey(name));
  return it == fields_.end() ? nullptr : &it->second;
}

std::string_view ToString(TransportErrorKind kind) {
  switch (kind) {
    case TransportErrorKind::kConnect: return "connect";
    case TransportErrorKind::kTLS: return "tls";
    case TransportErrorKind::kTimeout: return "timeout";
    case TransportErrorKind::kCanceled: return "canceled";
    case TransportErrorKind::kRedirect: return "redirect";
    case TransportErrorKind::kURL: return "url";
    case TransportErrorKind::kLoad: return "load";
    case TransportErrorKind::kRead: return "read";
    case TransportErrorKind::kOther: return "other";
  }
  return "other";
}

std::string_view StatusText(int code) {
  struct Entry {
    int code;
    std::string_view text;
  };
  static constexpr Entry kTexts[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
      {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
      {208, "Already Reported"}, {226, "IM Used"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
      {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Request Entity Too Large"},
      {414, "Request URI Too Long"}, {415, "Unsupported Media Type"},
      {416, "Requested Range Not Satisfiable"}, {417, "Expectation Failed"}, {418, "I'm a teapot"},
      {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
      {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"},
      {428, "Precondition Required"}, {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
      {510, "Not Extended"}, {511, "Network Authentication Required"},
  };
  auto it = std::ranges::find(kTexts, code, &Entry::code);
  return it == std::end(kTexts) ? std::string_view() : it->text;
}

}  // namespace quarn::http
