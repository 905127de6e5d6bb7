// What a session fixes for every call it runs: the host, tracing and the certificate check.
#pragma once

#include <string>

namespace quarn::mcp {

struct SessionPins {
  std::string hostname;   ///< empty: the program's own host resolution
  bool debug = false;     ///< trace each exchange (secrets masked) on the server's error output
  bool insecure = false;  ///< skip TLS certificate verification
};

}  // namespace quarn::mcp
