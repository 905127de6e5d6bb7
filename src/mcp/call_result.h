// Tool results: what a finished command line gives back to the client.
#pragma once

#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "mcp/runner.h"

namespace quarn::mcp {

/// {"content": [{"type": "text", "text": text}]}, with "isError": true when `is_error`.
[[nodiscard]] nlohmann::json TextResult(std::string text, bool is_error = false);

/// A refusal of the server's own, before anything runs, in the program's error envelope:
/// {"error": {"code": code, "message": message}} as an error result.
[[nodiscard]] nlohmann::json RefusalResult(std::string_view code, std::string_view message);

/// The result of a command line run with `-o json`. Success: its output, JSON made compact
/// (other output as it is). Failure: the JSON error envelope the program printed on its error
/// stream, made compact, as an error result (a generic envelope naming the exit code when
/// there is none). Whatever else the run wrote on its error stream (warnings, retries, a
/// trace) goes to `log`.
[[nodiscard]] nlohmann::json OutcomeResult(const RunOutcome& outcome, std::ostream& log);

}  // namespace quarn::mcp
