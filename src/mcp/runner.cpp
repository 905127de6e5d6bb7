#include "mcp/runner.h"

#include <sstream>

namespace quarn::mcp {

RunOutcome RunCaptured(const Runner& runner, const std::vector<std::string>& args, std::string_view input) {
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  RunOutcome outcome;
  outcome.exit_code = runner(args, in, out, err);
  outcome.out = std::move(out).str();
  outcome.err = std::move(err).str();
  return outcome;
}

}  // namespace quarn::mcp
