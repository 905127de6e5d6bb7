#include "config/hosts.h"

#include <filesystem>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "config/config_dir.h"
#include "config/file_io.h"
#include "config/hosts_yaml.h"
#include "http/host_name.h"

namespace quarn::config {
namespace {

// What is left of a normal form once a scheme and the slashes after it are taken off.
std::string_view hostPart(std::string_view normal) {
  for (std::string_view scheme : {"http:", "https:"}) {
    if (base::HasPrefixFold(normal, scheme)) {
      normal.remove_prefix(scheme.size());
      break;
    }
  }
  while (!normal.empty() && normal.front() == '/') normal.remove_prefix(1);
  return normal;
}

}  // namespace

base::Result<std::string> ValidHostname(std::string_view host) {
  auto invalid = [&](std::string_view why) {
    return base::Fail("invalid hostname " + base::Quote(host) + ": " + std::string(why));
  };
  std::string normal = http::NormalizeHostname(host);
  for (std::string_view rest = normal; !rest.empty();) {
    const base::DecodedRune d = base::DecodeRune(rest);
    if (!d.valid) return invalid("it is not UTF-8 text");
    // A host name is shown in messages and stored as a key: nothing in it may move the
    // cursor, break a line or hide itself.
    if (d.rune != ' ' && !base::IsPrint(d.rune)) return invalid("it contains a control or invisible character");
    rest.remove_prefix(d.size);
  }
  if (hostPart(normal).empty()) return invalid("it names no host");
  return normal;
}

std::optional<HostEntry> Hosts::Get(std::string_view host) const {
  auto it = entries_.find(http::NormalizeHostname(host));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void Hosts::Set(std::string_view host, HostEntry entry) { entries_[http::NormalizeHostname(host)] = std::move(entry); }

bool Hosts::Delete(std::string_view host) { return entries_.erase(http::NormalizeHostname(host)) > 0; }

std::vector<std::string> Hosts::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;  // std::map keeps std::string's byte order
}

base::Status Hosts::Save() const {
  if (path_.empty()) return base::Fail("save hosts: no file path");
  QUARN_TRY(MakePrivateDirs(std::filesystem::path(path_).parent_path().string()));
  auto text = EncodeHosts(entries_);
  if (!text) return base::Fail(base::Error::Prefix("save " + path_, text.error()));
  return ReplaceFile(path_, *text);
}

base::Result<Hosts> LoadHostsFrom(std::string path) {
  Hosts hosts(path);
  auto data = ReadWholeFile(path);
  if (!data) return std::unexpected(data.error());
  if (!data->has_value()) return hosts;
  auto parsed = DecodeHosts(**data);
  if (!parsed) return base::Fail(base::Error::Prefix("parse " + path, parsed.error()));
  for (auto& [key, entry] : *parsed) {
    std::string normal = http::NormalizeHostname(key);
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

base::Result<Hosts> LoadHosts(const CLIInfo& cli) {
  auto path = HostsPath(cli);
  if (!path) return std::unexpected(path.error());
  return LoadHostsFrom(std::move(*path));
}

}  // namespace quarn::config
