#include "mcp/call_result.h"

#include <ostream>

#include "base/json.h"
#include "base/json_reformat.h"

namespace quarn::mcp {
namespace {

// The envelope is the last thing a failed run writes: an indented object at the start of a
// line whose first member is "error".
constexpr std::string_view kEnvelopeStart = "{\n  \"error\":";

std::size_t envelopeStart(std::string_view err) {
  for (std::size_t at = err.rfind(kEnvelopeStart); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : err.rfind(kEnvelopeStart, at - 1)) {
    if (at == 0 || err[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

void logText(std::ostream& log, std::string_view text) {
  if (text.empty()) return;
  log << text;
  if (text.back() != '\n') log << '\n';
  log.flush();
}

}  // namespace

nlohmann::json TextResult(std::string text, bool is_error) {
  nlohmann::json result = {{"content", nlohmann::json::array({{{"type", "text"}, {"text", std::move(text)}}})}};
  if (is_error) result["isError"] = true;
  return result;
}

nlohmann::json RefusalResult(std::string_view code, std::string_view message) {
  const nlohmann::json envelope = {{"error", {{"code", code}, {"message", message}}}};
  return TextResult(base::WriteJsonCompact(envelope), true);
}

nlohmann::json OutcomeResult(const RunOutcome& outcome, std::ostream& log) {
  const std::string_view err = outcome.err;
  if (outcome.exit_code == 0) {
    logText(log, err);
    auto compact = base::ReformatJsonCompact(outcome.out);
    return TextResult(compact ? std::move(*compact) : outcome.out);
  }
  const std::size_t start = envelopeStart(err);
  if (start != std::string_view::npos) {
    if (auto envelope = base::ReformatJsonCompact(err.substr(start))) {
      logText(log, err.substr(0, start));
      return TextResult(std::move(*envelope), true);
    }
  }
  logText(log, err);
  return RefusalResult("general", "the command ended with exit status " + std::to_string(outcome.exit_code));
}

}  // namespace quarn::mcp
