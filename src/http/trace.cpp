#include "http/trace.h"

#include <chrono>
#include <ostream>

#include "base/text.h"
#include "http/redact.h"

namespace quarn::http {
namespace {

void writeHeaders(std::ostream& out, std::string_view prefix, const Header& header,
                  std::string_view credential_header, const std::vector<std::string>& secrets) {
  for (const auto& [name, shown] : redactHeaders(header, credential_header)) {
    out << prefix << ' ' << name << ": " << base::EscapeControls(maskSecrets(shown, secrets)) << '\n';
  }
}

// Shows at most limit + 1 bytes of a text body, masked as a whole first: a cut document
// would no longer parse as JSON and would keep its secret members. The body itself is not
// touched.
void traceBody(std::ostream& out, std::string_view prefix, const Header& header, std::string_view body,
               size_t limit, const std::vector<std::string>& secrets) {
  const std::string content_type = header.Get("Content-Type");
  if (body.empty() || !isTextContent(content_type)) return;
  const std::string masked = maskSecrets(redactDebugBody(content_type, body), secrets);
  dumpBody(out, prefix, std::string_view(masked).substr(0, limit + 1), limit);
}

}  // namespace

base::Result<Response> debugTransport::RoundTrip(const Context& ctx, const Request& req) {
  std::ostream& out = *out_;
  out << "> " << req.method << ' ' << redactURLQuery(req.url) << '\n';
  writeHeaders(out, ">", req.header, credential_header_, secrets_);
  if (req.body) traceBody(out, ">", req.header, *req.body, kRequestBodyPeek, secrets_);
  out << '\n';
  out.flush();

  const auto start = std::chrono::steady_clock::now();
  auto resp = inner_->RoundTrip(ctx, req);
  if (!resp) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    out << "< error: " << resp.error().Message() << " (" << base::FormatDuration(elapsed) << ")\n\n";
    out.flush();
    return resp;
  }
  auto elapsed = resp->headers_at.value_or(std::chrono::steady_clock::now()) - start;
  out << "< " << base::EscapeControls(resp->status) << " (" << base::FormatDuration(elapsed) << ")\n";
  writeHeaders(out, "<", resp->header, credential_header_, secrets_);
  traceBody(out, "<", resp->header, resp->body, kResponseBodyPeek, secrets_);
  out << '\n';
  out.flush();
  return resp;
}

bool isTextContent(std::string_view content_type) {
  auto type = mediaTypeOf(content_type);
  if (!type) return false;
  return type->starts_with("text/") || *type == "application/json" || *type == "application/xml" ||
         *type == "application/x-www-form-urlencoded";
}

void dumpBody(std::ostream& out, std::string_view prefix, std::string_view bytes, size_t limit) {
  if (bytes.empty()) return;
  if (bytes.size() > limit) {
    out << prefix << " [body at least " << bytes.size() << " bytes, showing first " << limit << "]\n"
        << base::EscapeControls(bytes.substr(0, limit), true) << '\n';
    return;
  }
  out << prefix << " [body " << bytes.size() << " bytes]\n" << base::EscapeControls(bytes, true) << '\n';
}

}  // namespace quarn::http
