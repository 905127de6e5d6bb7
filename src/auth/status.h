// `auth status`: what is stored per host, with secrets masked.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/command.h"
#include "config/hosts.h"

namespace quarn::auth {

/// "****" followed by the last four bytes of `secret` when it is longer than eight bytes,
/// else "****".
std::string maskSecret(std::string_view secret);

/// Writes one host's block: the label, then "  ✓ Logged in as", "  ✓ Auth:",
/// "  ✓ Credential:" (masked) and, after a device login, "  ✓ Login:".
void printStatus(std::ostream& out, std::string_view label, const config::HostEntry& entry, std::string_view cli_name);

/// Prints the block of the root's --hostname, or of every stored host in name order.
/// Fails with the not-authenticated error when nothing is stored, and with
/// "not logged in to <hostname>" for a named host without an entry. Sends nothing.
base::Status runStatus(cli::Command& cmd);

}  // namespace quarn::auth
