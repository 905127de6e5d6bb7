// The --debug trace of HTTP exchanges on the error stream, with secrets masked.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/transport.h"

namespace quarn::http {

/// Bytes of a request body shown in a trace; one more is peeked to tell a cut.
inline constexpr size_t kRequestBodyPeek = 1024;
/// Bytes of a response body shown in a trace; one more is peeked to tell a cut.
inline constexpr size_t kResponseBodyPeek = 4096;

/// A transport layer that writes one trace per exchange to `out`: request line and
/// headers, a text request body, then status with elapsed time, headers and a text
/// response body, each masked. The response it returns is the inner one, unchanged.
/// Tracing never fails an exchange; transport errors are traced and passed on.
class debugTransport final : public Transport {
 public:
  /// `credential_header` is the header carrying the exchange's credential (masked
  /// whatever its name); `secrets` are values masked wherever they appear in headers and
  /// bodies; `out` is the trace sink (standard error in the program).
  debugTransport(std::shared_ptr<Transport> inner, std::string credential_header, std::vector<std::string> secrets,
                 std::ostream& out)
      : inner_(std::move(inner)),
        credential_header_(std::move(credential_header)),
        secrets_(std::move(secrets)),
        out_(&out) {}

  base::Result<Response> RoundTrip(const Context& ctx, const Request& req) override;

 private:
  std::shared_ptr<Transport> inner_;
  std::string credential_header_;
  std::vector<std::string> secrets_;
  std::ostream* out_;
};

/// Whether a body of this Content-Type is shown: text/*, application/json,
/// application/xml or application/x-www-form-urlencoded (parameters ignored).
bool isTextContent(std::string_view content_type);

/// Writes the body block: nothing for no bytes; "<prefix> [body N bytes]" and the bytes,
/// or, past `limit`, "<prefix> [body at least N bytes, showing first <limit>]" and the
/// first `limit` bytes; each followed by a line break. Control characters other than line
/// breaks and tabs are shown escaped, so a body cannot drive the terminal.
void dumpBody(std::ostream& out, std::string_view prefix, std::string_view bytes, size_t limit);

}  // namespace quarn::http
