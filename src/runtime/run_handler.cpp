#include "runtime/run_handler.h"

namespace quarn::runtime {

base::Status runOperation(cli::Command& cmd, const std::vector<std::string>&) {
  return base::Fail(cmd.CommandPath() + ": sending requests is not available in this build yet");
}

}  // namespace quarn::runtime
