#include "runtime/polling.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "runtime/progress.h"

namespace quarn::runtime {
namespace {

using base::Fail;
using std::chrono::nanoseconds;

// The parts of a URL that decide where a poll goes.
struct URLParts {
  std::string scheme;   // lower case
  std::string host;     // host[:port] as written
  bool opaque = false;  // "scheme:rest" without "//"
  std::string opaque_text;
  std::string path;  // escaped
  std::string query;
  bool force_query = false;  // a lone "?" at the end
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

base::Error parseError(std::string_view url, std::string_view why) {
  return base::Error::New("parse " + base::Quote(url) + ": " + std::string(why));
}

// Every "%" must start a two-digit hex escape.
std::optional<std::string> badEscape(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) {
      return "invalid URL escape " + base::Quote(s.substr(i, 3));
    }
    i += 2;
  }
  return std::nullopt;
}

// "" or ":" followed by digits only.
bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port.front() != ':') return false;
  return std::all_of(port.begin() + 1, port.end(), isDigit);
}

std::optional<std::string> checkHost(std::string_view host) {
  std::string_view port;
  if (host.starts_with('[')) {
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return "missing ']' in host";
    port = host.substr(close + 1);
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
  }
  if (!validOptionalPort(port)) return "invalid port " + base::Quote(port) + " after host";
  return badEscape(host);
}

// The path as it goes on the wire: escapes and reserved characters kept, others escaped.
std::string escapedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKeep = "-._~/%!$&'()*+,;=:@[]";
  std::string out;
  for (unsigned char c : path) {
    if (isAlpha(static_cast<char>(c)) || isDigit(static_cast<char>(c)) ||
        kKeep.find(static_cast<char>(c)) != kKeep.npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Splits a URL reference (RFC 3986 shape) strictly enough that the origin check sees what
// the transport would connect to.
base::Result<URLParts> parseURL(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return Fail(parseError(text, "invalid control character in URL"));
  }
  std::string_view rest = text;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    if (auto why = badEscape(rest.substr(hash + 1))) return Fail(parseError(text, *why));
    rest = rest.substr(0, hash);
  }
  URLParts url;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (isAlpha(c)) continue;
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return Fail(parseError(text, "missing protocol scheme"));
      url.scheme = base::ToLower(rest.substr(0, i));
      rest = rest.substr(i + 1);
    }
    break;
  }
  if (rest.ends_with('?') && std::count(rest.begin(), rest.end(), '?') == 1) {
    url.force_query = true;
    rest.remove_suffix(1);
  } else if (size_t mark = rest.find('?'); mark != std::string_view::npos) {
    url.query = std::string(rest.substr(mark + 1));
    rest = rest.substr(0, mark);
  }
  if (!rest.starts_with('/')) {
    if (!url.scheme.empty()) {
      url.opaque = true;
      url.opaque_text = std::string(rest);
      return url;
    }
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      return Fail(parseError(text, "first path segment in URL cannot contain colon"));
    }
  }
  if ((!url.scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (auto why = checkHost(authority)) return Fail(parseError(text, *why));
    url.host = std::string(authority);
  }
  if (auto why = badEscape(rest)) return Fail(parseError(text, *why));
  url.path = escapedPath(rest);
  return url;
}

// Host name without port and brackets, and the port ("" when none is written).
std::pair<std::string, std::string> splitHostPort(std::string_view host) {
  std::string_view port;
  if (size_t colon = host.rfind(':'); colon != std::string_view::npos && validOptionalPort(host.substr(colon))) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  return {base::ToLower(host), std::string(port)};
}

std::string effectivePort(const URLParts& url, std::string port) {
  if (!port.empty()) return port;
  if (url.scheme == "http") return "80";
  if (url.scheme == "https") return "443";
  return "";
}

bool sameOrigin(const URLParts& a, const URLParts& b) {
  auto [host_a, port_a] = splitHostPort(a.host);
  auto [host_b, port_b] = splitHostPort(b.host);
  return a.scheme == b.scheme && host_a == host_b && effectivePort(a, port_a) == effectivePort(b, port_b);
}

// Path and query of an absolute URL, as an HTTP request line carries them.
std::string requestURI(const URLParts& url) {
  std::string uri = url.opaque ? url.opaque_text : url.path;
  if (url.opaque && uri.starts_with("//")) uri = url.scheme + ":" + uri;
  if (uri.empty()) uri = "/";
  if (url.force_query || !url.query.empty()) uri += "?" + url.query;
  return uri;
}

// The path to GET for `location`: relative ones as they are, absolute ones only on the
// base's origin, so a status URL cannot send the credential to another server.
base::Result<std::string> pollTarget(const URLParts& base, const std::string& location) {
  auto url = parseURL(location);
  if (!url) return Fail(base::Error::Prefix("parse polling location", url.error()));
  if (url->scheme.empty() && url->host.empty()) return location;
  if (!sameOrigin(*url, base)) return Fail("cross-host polling location " + base::Quote(location));
  return requestURI(*url);
}

std::string waitLine(int polls, nanoseconds elapsed) {
  return "waiting for the operation: " + std::to_string(polls) + (polls == 1 ? " poll, " : " polls, ") +
         base::FormatDuration(std::chrono::duration_cast<std::chrono::seconds>(elapsed)) + " elapsed";
}

}  // namespace

base::Result<std::string> PollUntilDone(const Context& ctx, const std::string& host, const std::string& location,
                                        const HostOptions& options) {
  return PollUntilDone(ctx, host, location, options, PollSettings{});
}

base::Result<std::string> PollUntilDone(const Context& ctx, const std::string& host, const std::string& location,
                                        const HostOptions& options, const PollSettings& settings) {
  auto base_url = BaseURL(host);
  if (!base_url) return Fail(base_url.error());
  auto base = parseURL(*base_url);
  if (!base) return Fail(base.error());

  const nanoseconds timeout = settings.timeout > nanoseconds::zero() ? settings.timeout : nanoseconds(kPollTimeout);
  auto now = settings.now ? settings.now : [] { return std::chrono::steady_clock::now(); };
  const auto start = now();
  const auto deadline = start + timeout;
  std::unique_ptr<ProgressSink> owned;
  ProgressLine progress(ChooseProgress(settings.progress, options.debug, owned));

  nanoseconds wait = kPollFirstWait;
  std::string current = location;
  for (int polls = 1; now() <= deadline; ++polls) {
    auto target = pollTarget(*base, current);
    if (!target) return Fail(target.error());
    auto resp = DoRawFull(ctx, host, "GET", *target, RequestPayload{}, options);
    if (!resp) return Fail(resp.error());
    if (resp->status_code != 202) return std::move(resp->body);
    if (std::string next = resp->header.Get("Location"); !next.empty()) current = std::move(next);

    progress.Show(waitLine(polls, now() - start));
    if (options.sleep) {
      options.sleep(wait);
    } else {
      (void)SleepContext(ctx, wait);
    }
    wait = std::min<nanoseconds>(wait * 2, kPollMaxWait);
    if (auto err = ctx.Err()) return Fail(*err);
  }
  return Fail("polling timed out after " + base::FormatDuration(timeout));
}

}  // namespace quarn::runtime
