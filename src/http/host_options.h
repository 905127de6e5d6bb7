// What every exchange with a host shares: the credential, transport, limits and streams.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "http/context.h"
#include "http/credential.h"
#include "http/retry.h"
#include "http/transport.h"

namespace quarn::http {

/// Called at most once per exchange after a 401 to obtain a fresh credential.
using RefreshAuthFunc = std::function<base::Result<AuthenticatorPtr>(const Context&)>;

/// What every exchange with a host shares: the credential, transport, limits and streams.
struct HostOptions {
  AuthenticatorPtr auth;  ///< applied to every request built from these options; may be null
  RefreshAuthFunc refresh_auth;  ///< may be empty
  std::shared_ptr<Transport> transport;  ///< innermost transport instead of libcurl; `insecure` then has no effect
  bool insecure = false;  ///< skip TLS certificate verification
  bool environment_proxy = false;  ///< honour the environment's proxy variables (not with `transport`)
  std::chrono::nanoseconds timeout{0};  ///< whole exchange, retries and waits included; 0 = 30 s
  bool same_origin_redirects = false;  ///< a redirect off the request's origin fails (a session pinned to a host)
  bool debug = false;  ///< trace the exchange and retry waits
  int retries = 0;  ///< 0: 3 retries of GET/HEAD/OPTIONS; > 0: that many of any method; < 0: none
  std::string user_agent;  ///< empty: no User-Agent header
  SleepFunc sleep;  ///< retry waits; empty = sleep on this thread (tests inject a recorder)
  std::ostream* err = nullptr;  ///< the command's error stream: trace, retry lines, progress; nullptr: none
  int err_fd = -1;  ///< the descriptor `err` writes to when known (progress lines want a terminal); -1: unknown
  std::vector<std::string> secrets;  ///< stored credential values besides auth's own, masked in server text shown
};

/// The values masked wherever the exchange shows server text (errors, traces): `auth`'s
/// secrets and `secrets`.
std::vector<std::string> SecretsOf(const HostOptions& options);

}  // namespace quarn::http
