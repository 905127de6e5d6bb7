#include "config/hosts_yaml.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "base/base64.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/yaml_scalar.h"

namespace quarn::config {
namespace {

constexpr std::string_view kBinaryTag = "tag:yaml.org,2002:binary";
// YAML allows implicit keys of at most 1024 characters; longer ones take the "? " form.
constexpr size_t kMaxImplicitKey = 1000;

// --- reading --------------------------------------------------------------------

std::string where(const YAML::Node& node) { return "line " + std::to_string(node.Mark().line + 1); }

// yaml-cpp ends a scalar at a NUL byte and takes a leading UTF-16 byte order mark as the
// file's encoding, so such a file would read as other bytes than it holds.
base::Status checkBytes(std::string_view text) {
  if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE")) {
    return base::Fail("line 1: the file starts with a UTF-16 byte order mark; it must be UTF-8 text");
  }
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n') + 1;
    return base::Fail("line " + std::to_string(line) + ": the file holds a NUL byte, which YAML text cannot carry");
  }
  return {};
}

// yaml-cpp's base64 decoder indexes its table with each char converted to unsigned int, so a
// byte from 0x80 on (negative as a char) reads far outside it: only the alphabet and blanks
// reach it.
bool isBase64Text(std::string_view text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '/' || c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!ok) return false;
  }
  return true;
}

// Text as stored: a scalar as it reads, or the bytes of a !!binary scalar.
base::Status decodeText(const YAML::Node& node, std::string_view what, std::string& out) {
  if (node.IsNull()) {
    out.clear();
    return {};
  }
  if (!node.IsScalar()) return base::Fail(where(node) + ": " + std::string(what) + " is not a text value");
  if (node.Tag() != kBinaryTag) {
    out = node.Scalar();
    return {};
  }
  const auto invalid = [&] { return base::Fail(where(node) + ": " + std::string(what) + " is not valid base64"); };
  if (!isBase64Text(node.Scalar())) return invalid();
  try {
    const YAML::Binary bytes = node.as<YAML::Binary>();
    // Binary::data() takes the address of the first byte, which an empty value does not have.
    if (bytes.size() == 0) out.clear();
    else out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
  } catch (const YAML::Exception&) {
    return invalid();
  }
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
    if (key == "auth_type") st = decodeText(v, key, e.auth_type);
    else if (key == "login_type") st = decodeText(v, key, e.login_type);
    else if (key == "login_provider") st = decodeText(v, key, e.login_provider);
    else if (key == "user") st = decodeText(v, key, e.user);
    else if (key == "oauth_token") st = decodeText(v, key, e.oauth_token);
    else if (key == "oauth_refresh_token") st = decodeText(v, key, e.oauth_refresh_token);
    else if (key == "oauth_expires_at") st = decodeInt(v, key, e.oauth_expires_at);
    else if (key == "api_key") st = decodeText(v, key, e.api_key);
    else if (key == "api_key_header") st = decodeText(v, key, e.api_key_header);
    else if (key == "basic_user") st = decodeText(v, key, e.basic_user);
    else if (key == "basic_password") st = decodeText(v, key, e.basic_password);
    else if (key == "insecure") st = decodeBool(v, key, e.insecure);
    if (!st) return std::unexpected(st.error());
  }
  return e;
}

// --- writing --------------------------------------------------------------------

// Valid UTF-8 as YAML text; any other bytes as base64, the one YAML form that carries them.
std::string scalar(std::string_view s) {
  if (base::IsValidUtf8(s)) return base::YamlString(s);
  return "!!binary \"" + base::EncodeBase64(s) + "\"";
}

void appendField(std::string& out, std::string_view key, const std::string& value) {
  if (value.empty()) return;
  out += "  ";
  out += key;
  out += ": ";
  out += scalar(value);
  out += '\n';
}

}  // namespace

base::Result<std::vector<std::pair<std::string, HostEntry>>> DecodeHosts(std::string_view text) {
  QUARN_TRY(checkBytes(text));
  std::vector<std::pair<std::string, HostEntry>> out;
  try {
    const YAML::Node root = YAML::Load(std::string(text));
    if (!root.IsDefined() || root.IsNull()) return out;
    if (!root.IsMap()) return base::Fail(where(root) + ": the document is not a mapping of hostnames");
    for (const auto& kv : root) {
      std::string host;
      if (!kv.first.IsScalar()) return base::Fail(where(kv.first) + ": hostname is not a text key");
      QUARN_TRY(decodeText(kv.first, "hostname", host));
      auto entry = decodeEntry(kv.second);
      if (!entry) return std::unexpected(entry.error());
      out.emplace_back(std::move(host), std::move(*entry));
    }
  } catch (const YAML::Exception& ex) {
    return base::Fail("yaml: line " + std::to_string(ex.mark.line + 1) + ", column " +
                      std::to_string(ex.mark.column + 1) + ": " + ex.msg);
  }
  return out;
}

base::Result<std::string> EncodeHosts(const std::map<std::string, HostEntry>& entries) {
  std::string out = entries.empty() ? "{}\n" : "";
  for (const auto& [host, e] : entries) {
    const std::string key = scalar(host);
    out += key.size() > kMaxImplicitKey ? "? " + key + "\n:" : key + ":";
    std::string fields;
    appendField(fields, "auth_type", e.auth_type);
    appendField(fields, "login_type", e.login_type);
    appendField(fields, "login_provider", e.login_provider);
    appendField(fields, "user", e.user);
    appendField(fields, "oauth_token", e.oauth_token);
    appendField(fields, "oauth_refresh_token", e.oauth_refresh_token);
    if (e.oauth_expires_at != 0) fields += "  oauth_expires_at: " + std::to_string(e.oauth_expires_at) + "\n";
    appendField(fields, "api_key", e.api_key);
    appendField(fields, "api_key_header", e.api_key_header);
    appendField(fields, "basic_user", e.basic_user);
    appendField(fields, "basic_password", e.basic_password);
    if (e.insecure) fields += "  insecure: true\n";
    out += fields.empty() ? " {}\n" : "\n" + fields;
  }
  QUARN_TRY(CheckReadsBack(out, entries));
  return out;
}

base::Status CheckReadsBack(std::string_view text, const std::map<std::string, HostEntry>& entries) {
  auto read = DecodeHosts(text);
  if (!read) return std::unexpected(read.error());
  const std::map<std::string, HostEntry> back(read->begin(), read->end());
  for (const auto& [host, entry] : entries) {
    auto it = back.find(host);
    if (it == back.end()) return base::Fail("host " + base::Quote(host) + " would be lost");
    if (!(it->second == entry)) return base::Fail("host " + base::Quote(host) + " would not read back as written");
  }
  if (read->size() != entries.size()) return base::Fail("the text holds hosts that are not being saved");
  return {};
}

}  // namespace quarn::config
