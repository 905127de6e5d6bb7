#include "runtime/run_context.h"

namespace quarn::runtime {

const RunContext& ContextOf(const cli::Command& cmd) {
  if (const auto* ctx = dynamic_cast<const RunContext*>(cmd.FindContext())) return *ctx;
  static const RunContext empty(std::make_shared<const config::Manifest>());
  return empty;
}

}  // namespace quarn::runtime
