// The hosts file: stored credentials per host, read afresh and saved atomically.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/manifest.h"

namespace quarn::config {

/// One host's stored credential. Only non-empty, non-zero or true fields are written.
struct HostEntry {
  std::string auth_type;  ///< "", "bearer", "apikey" or "basic"; empty reads as bearer
  std::string login_type;
  std::string login_provider;
  std::string user;
  std::string oauth_token;
  std::string oauth_refresh_token;
  int64_t oauth_expires_at = 0;  ///< Unix seconds; 0 = unknown or never
  std::string api_key;
  std::string api_key_header;  ///< empty = "X-API-Key"
  std::string basic_user;
  std::string basic_password;
  bool insecure = false;

  bool operator==(const HostEntry&) const = default;
};

/// http::NormalizeHostname(host) for a host a user names to log in to. Fails with
/// "invalid hostname %q: it names no host" when nothing but blanks, slashes or a scheme is
/// left, "... it contains a control character" for characters that are not printable, and
/// "... it is not UTF-8 text" for other bytes.
base::Result<std::string> ValidHostname(std::string_view host);

/// The hosts file in memory, keyed by normalised hostname (http::NormalizeHostname).
class Hosts {
 public:
  Hosts() = default;
  /// An empty record that saves to `path`.
  explicit Hosts(std::string path) : path_(std::move(path)) {}

  /// The entry stored for `host` (normalised first), or nullopt.
  [[nodiscard]] std::optional<HostEntry> Get(std::string_view host) const;
  /// Stores `entry` under the normal form of `host`, replacing any earlier one.
  void Set(std::string_view host, HostEntry entry);
  /// Removes the entry of `host` (normalised first); false when there was none.
  /// Only the record changes; the caller saves.
  bool Delete(std::string_view host);
  /// Every stored hostname in ascending byte order.
  [[nodiscard]] std::vector<std::string> Names() const;

  /// Writes the whole record to Path(): parent directories are created with 0700, the
  /// file is written to a 0600 temporary beside its target, synced and renamed over it,
  /// so a failure leaves the previous file intact. A symbolic link at Path() is kept and
  /// its target replaced. The text is read back before it is written; one that would not
  /// give back exactly these entries fails with "save <path>: ..." and writes nothing.
  /// Other errors are returned unchanged. Writers that read the file first go through
  /// HostsUpdate (hosts_update.h), so concurrent commands do not undo each other.
  [[nodiscard]] base::Status Save() const;

  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] const std::map<std::string, HostEntry>& Entries() const { return entries_; }

 private:
  friend base::Result<Hosts> LoadHostsFrom(std::string path);
  std::map<std::string, HostEntry> entries_;
  std::string path_;
};

/// Reads the hosts file at HostsPath(cli). A missing or empty file is an empty record;
/// a file that does not parse, or holds bytes YAML text cannot carry, fails with
/// "parse <path>: <reason>".
base::Result<Hosts> LoadHosts(const CLIInfo& cli);

/// LoadHosts() for an explicit file path.
base::Result<Hosts> LoadHostsFrom(std::string path);

}  // namespace quarn::config
