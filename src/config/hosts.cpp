#include "config/hosts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <yaml-cpp/yaml.h>

#include "base/text.h"
#include "config/config_dir.h"

namespace quarn::config {
namespace fs = std::filesystem;
namespace {

// strerror text in the lower-case style of our messages ("permission denied").
std::string errnoText(int err) {
  std::string s = std::strerror(err);
  if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
      std::islower(static_cast<unsigned char>(s[1]))) {
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  }
  return s;
}

base::Error osError(std::string_view op, const std::string& path, int err) {
  return base::Error::New(std::string(op) + " " + path + ": " + errnoText(err));
}

struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Whole file contents; nullopt-like empty optional when the file does not exist.
base::Result<std::optional<std::string>> readFile(const std::string& path) {
  FileDescriptor f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return base::Fail(osError("open", path, errno));
  }
  std::string data;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Fail(osError("read", path, errno));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return std::optional<std::string>(std::move(data));
}

// --- decoding -------------------------------------------------------------------

std::string where(const YAML::Node& node) {
  return "line " + std::to_string(node.Mark().line + 1);
}

base::Status decodeString(const YAML::Node& node, std::string_view key, std::string& out) {
  if (node.IsNull()) {
    out.clear();
    return {};
  }
  if (!node.IsScalar()) return base::Fail(where(node) + ": " + std::string(key) + " is not a text value");
  out = node.Scalar();
  return {};
}

base::Status decodeInt(const YAML::Node& node, std::string_view key, int64_t& out) {
  if (node.IsNull()) {
    out = 0;
    return {};
  }
  try {
    out = node.as<int64_t>();
    return {};
  } catch (const YAML::Exception&) {
    return base::Fail(where(node) + ": " + std::string(key) + " is not an integer");
  }
}

base::Status decodeBool(const YAML::Node& node, std::string_view key, bool& out) {
  if (node.IsNull()) {
    out = false;
    return {};
  }
  try {
    out = node.as<bool>();
    return {};
  } catch (const YAML::Exception&) {
    return base::Fail(where(node) + ": " + std::string(key) + " is not a boolean");
  }
}

// Unknown keys are ignored so that newer files still load.
base::Result<HostEntry> decodeEntry(const YAML::Node& node) {
  HostEntry e;
  if (node.IsNull()) return e;
  if (!node.IsMap()) return base::Fail(where(node) + ": host entry is not a mapping");
  for (const auto& kv : node) {
    if (!kv.first.IsScalar()) continue;
    const std::string& key = kv.first.Scalar();
    const YAML::Node& v = kv.second;
    base::Status st;
    if (key == "auth_type") st = decodeString(v, key, e.auth_type);
    else if (key == "login_type") st = decodeString(v, key, e.login_type);
    else if (key == "login_provider") st = decodeString(v, key, e.login_provider);
    else if (key == "user") st = decodeString(v, key, e.user);
    else if (key == "oauth_token") st = decodeString(v, key, e.oauth_token);
    else if (key == "oauth_refresh_token") st = decodeString(v, key, e.oauth_refresh_token);
    else if (key == "oauth_expires_at") st = decodeInt(v, key, e.oauth_expires_at);
    else if (key == "api_key") st = decodeString(v, key, e.api_key);
    else if (key == "api_key_header") st = decodeString(v, key, e.api_key_header);
    else if (key == "basic_user") st = decodeString(v, key, e.basic_user);
    else if (key == "basic_password") st = decodeString(v, key, e.basic_password);
    else if (key == "insecure") st = decodeBool(v, key, e.insecure);
    if (!st) return std::unexpected(st.error());
  }
  return e;
}

// The file's hostname keys with their entries, in document order.
base::Result<std::vector<std::pair<std::string, HostEntry>>> parseHostsYAML(const std::string& data) {
  std::vector<std::pair<std::string, HostEntry>> out;
  YAML::Node root;
  try {
    root = YAML::Load(data);
  } catch (const YAML::Exception& ex) {
    return base::Fail("yaml: line " + std::to_string(ex.mark.line + 1) + ", column " +
                      std::to_string(ex.mark.column + 1) + ": " + ex.msg);
  }
  if (!root.IsDefined() || root.IsNull()) return out;
  if (!root.IsMap()) return base::Fail(where(root) + ": the document is not a mapping of hostnames");
  try {
    for (const auto& kv : root) {
      if (!kv.first.IsScalar()) return base::Fail(where(kv.first) + ": hostname is not a text key");
      auto entry = decodeEntry(kv.second);
      if (!entry) return std::unexpected(entry.error());
      out.emplace_back(kv.first.Scalar(), std::move(*entry));
    }
  } catch (const YAML::Exception& ex) {
    return base::Fail("yaml: " + ex.msg);
  }
  return out;
}

// --- encoding -------------------------------------------------------------------

bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Plain scalars that a YAML reader would take as a boolean or a number are quoted, so
// a token such as "12345" or "yes" reads back as the same text.
bool readsAsOtherType(const std::string& s) {
  static constexpr std::string_view kBools[] = {"y", "n", "yes", "no", "true", "false", "on", "off"};
  for (auto b : kBools) {
    if (iequals(s, b)) return true;
  }
  if (s.empty()) return false;
  if (iequals(s, ".inf") || iequals(s, "+.inf") || iequals(s, "-.inf") || iequals(s, ".nan")) return true;
  char* end = nullptr;
  errno = 0;
  std::strtod(s.c_str(), &end);
  if (end != s.c_str() && *end == '\0') return true;
  std::strtoll(s.c_str(), &end, 0);
  return end != s.c_str() && *end == '\0';
}

void emitText(YAML::Emitter& out, const std::string& s) {
  if (readsAsOtherType(s)) out << YAML::DoubleQuoted;
  out << s;
}

void emitField(YAML::Emitter& out, const char* key, const std::string& value) {
  if (value.empty()) return;
  out << YAML::Key << key << YAML::Value;
  emitText(out, value);
}

base::Result<std::string> encodeHosts(const std::map<std::string, HostEntry>& entries) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  for (const auto& [host, e] : entries) {
    out << YAML::Key;
    emitText(out, host);
    out << YAML::Value << YAML::BeginMap;
    emitField(out, "auth_type", e.auth_type);
    emitField(out, "login_type", e.login_type);
    emitField(out, "login_provider", e.login_provider);
    emitField(out, "user", e.user);
    emitField(out, "oauth_token", e.oauth_token);
    emitField(out, "oauth_refresh_token", e.oauth_refresh_token);
    if (e.oauth_expires_at != 0) {
      out << YAML::Key << "oauth_expires_at" << YAML::Value << static_cast<long long>(e.oauth_expires_at);
    }
    emitField(out, "api_key", e.api_key);
    emitField(out, "api_key_header", e.api_key_header);
    emitField(out, "basic_user", e.basic_user);
    emitField(out, "basic_password", e.basic_password);
    if (e.insecure) out << YAML::Key << "insecure" << YAML::Value << true;
    out << YAML::EndMap;
  }
  out << YAML::EndMap;
  if (!out.good()) return base::Fail("encode hosts: " + out.GetLastError());
  std::string text = out.c_str();
  text += '\n';
  return text;
}

// --- writing --------------------------------------------------------------------

// mkdir -p with 0700 for the directories it creates; existing ones keep their mode.
base::Status makeDirs(const fs::path& dir) {
  if (dir.empty()) return {};
  fs::path cur;
  for (const auto& part : dir) {
    cur /= part;
    if (::mkdir(cur.c_str(), 0700) == 0 || errno == EEXIST) continue;
    int err = errno;
    struct stat st{};
    if (::stat(cur.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return base::Fail(osError("mkdir", cur.string(), err));
  }
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0) return base::Fail(osError("stat", dir.string(), errno));
  if (!S_ISDIR(st.st_mode)) return base::Fail("mkdir " + dir.string() + ": not a directory");
  return {};
}

// The file a write to `path` should replace: symbolic links are followed, so a link
// (for example into a dotfiles repository) stays a link.
base::Result<fs::path> writeTarget(const fs::path& path) {
  fs::path target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::error_code ec;
    fs::path link = fs::read_symlink(target, ec);
    if (ec) return base::Fail("readlink " + target.string() + ": " + errnoText(ec.value()));
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return base::Fail("save " + path.string() + ": too many levels of symbolic links");
}

base::Status writeAll(int fd, const std::string& data, const std::string& name) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Fail(osError("write", name, errno));
    }
    off += static_cast<size_t>(n);
  }
  return {};
}

// Writes `data` to a 0600 temporary in the target's directory, syncs it and renames
// it over the target, so readers see either the old or the new file, never a part.
base::Status writeFileAtomic(const fs::path& path, const std::string& data) {
  auto target = writeTarget(path);
  if (!target) return std::unexpected(target.error());
  fs::path dir = target->parent_path();
  std::string tmpl = (dir / ("." + target->filename().string() + ".tmp-XXXXXX")).string();
  FileDescriptor f{::mkstemp(tmpl.data())};
  if (f.fd < 0) return base::Fail(osError("create temporary file in", dir.empty() ? "." : dir.string(), errno));
  const std::string tmp = tmpl;
  auto fail = [&](base::Error e) -> base::Status {
    ::unlink(tmp.c_str());
    return std::unexpected(std::move(e));
  };
  if (::fchmod(f.fd, 0600) != 0) return fail(osError("chmod", tmp, errno));
  if (auto st = writeAll(f.fd, data, tmp); !st) return fail(st.error());
  if (::fsync(f.fd) != 0) return fail(osError("sync", tmp, errno));
  int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) return fail(osError("close", tmp, errno));
  if (::rename(tmp.c_str(), target->c_str()) != 0) return fail(osError("rename", tmp, errno));
  // Make the rename itself durable; the new file is already in place if this fails.
  FileDescriptor d{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  return {};
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string NormalizeHostname(std::string_view host) {
  while (!host.empty() && isSpace(host.front())) host.remove_prefix(1);
  while (!host.empty() && isSpace(host.back())) host.remove_suffix(1);
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  // Schemes are case-insensitive: "HTTP://x" is stored as "http://x", "HTTPS://x" as "x".
  if (base::HasPrefixFold(host, "http://")) return "http://" + std::string(host.substr(7));
  if (base::HasPrefixFold(host, "https://")) host.remove_prefix(8);
  return std::string(host);
}

std::optional<HostEntry> Hosts::Get(std::string_view host) const {
  auto it = entries_.find(NormalizeHostname(host));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void Hosts::Set(std::string_view host, HostEntry entry) {
  entries_[NormalizeHostname(host)] = std::move(entry);
}

bool Hosts::Delete(std::string_view host) { return entries_.erase(NormalizeHostname(host)) > 0; }

std::vector<std::string> Hosts::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;  // std::map keeps std::string's byte order
}

base::Status Hosts::Save() const {
  if (path_.empty()) return base::Fail("save hosts: no file path");
  const fs::path path(path_);
  QUARN_TRY(makeDirs(path.parent_path()));
  auto data = encodeHosts(entries_);
  if (!data) return std::unexpected(data.error());
  return writeFileAtomic(path, *data);
}

base::Result<Hosts> LoadHostsFrom(std::string path) {
  Hosts hosts(path);
  auto data = readFile(path);
  if (!data) return std::unexpected(data.error());
  if (!data->has_value()) return hosts;
  auto parsed = parseHostsYAML(**data);
  if (!parsed) return base::Fail(base::Error::Prefix("parse " + path, parsed.error()));
  for (auto& [key, entry] : *parsed) {
    std::string normal = NormalizeHostname(key);
    auto it = hosts.entries_.find(normal);
    if (it == hosts.entries_.end()) {
      hosts.entries_.emplace(normal, std::move(entry));
    } else if (key == normal) {
      // The key written in normal form wins over its variant spellings.
      it->second = std::move(entry);
    }
  }
  return hosts;
}

base::Result<Hosts> LoadHosts() {
  auto path = HostsPath();
  if (!path) return std::unexpected(path.error());
  return LoadHostsFrom(std::move(*path));
}

}  // namespace quarn::config
