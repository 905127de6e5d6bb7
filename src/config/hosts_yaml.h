// The text of the hosts file: every stored byte written so that any YAML reader reads it back.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "config/hosts.h"

namespace quarn::config {

/// The hostname keys of a hosts file text with their entries, in document order; unknown
/// entry keys are ignored. Fails, with the line where it can, when the text is not YAML,
/// is not a mapping of hostnames to entry mappings, holds a value of the wrong kind, or
/// holds bytes the YAML reader would read as other bytes (a NUL, a UTF-16 byte order mark).
base::Result<std::vector<std::pair<std::string, HostEntry>>> DecodeHosts(std::string_view text);

/// The file text for `entries`: keys in byte order, each entry's keys in field order, empty
/// ones left out. Text is plain where YAML 1.1 and 1.2 readers read it back unchanged and
/// double-quoted otherwise; a value that is not UTF-8 is written as base64 under the
/// standard !!binary tag, so every byte survives. Fails, writing nothing, when the text
/// would not read back as exactly `entries` (CheckReadsBack).
base::Result<std::string> EncodeHosts(const std::map<std::string, HostEntry>& entries);

/// Whether `text` reads back as exactly `entries`, in order; fails with "host %q would not
/// read back as written" (or "... would be lost", or the reader's message) otherwise.
base::Status CheckReadsBack(std::string_view text, const std::map<std::string, HostEntry>& entries);

}  // namespace quarn::config
