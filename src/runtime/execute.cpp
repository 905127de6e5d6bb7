#include "runtime/execute.h"

#include <new>

#include "cli/fd_output.h"
#include "runtime/errors.h"

namespace quarn::runtime {
namespace {

// Inputs that can outgrow memory are read, paged and formatted within limits and fail with
// their own messages; this is the last stop for whatever else runs out, so that it ends as an
// error rather than an abort.
base::Status executeWithinMemory(cli::Command& root) {
  try {
    return root.Execute();
  } catch (const std::bad_alloc&) {
    return base::Fail("out of memory");
  }
}

}  // namespace

int Execute(cli::Command& root, std::ostream& err, const ErrorFormatFn& error_format) {
  base::Status st = executeWithinMemory(root);
  // Output waits in a buffer: only now is it known whether it could be written, and a command
  // whose output was lost has failed.
  if (auto flushed = cli::FlushOutput(root.Out()); st && !flushed) st = flushed;
  if (st) return 0;
  if (const auto* silent = st.error().As<SilentExitError>()) return silent->SilentExitCode();
  return FormatError(st.error(), error_format(root), err);
}

}  // namespace quarn::runtime
