// The stdio transport: messages in, one per line, answers out, one per line.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "base/error.h"
#include "mcp/session.h"

namespace quarn::mcp {

/// The longest message read; a longer line is answered with an error and skipped.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;

/// Answers the messages on `in` until it ends, each answer on its own line of `out`, flushed
/// at once. `out` carries nothing else. Fails with "write output: ..." when an answer cannot
/// be written (the client went away).
base::Status Serve(std::istream& in, std::ostream& out, Session& session, std::size_t limit = kMaxMessageBytes);

}  // namespace quarn::mcp
