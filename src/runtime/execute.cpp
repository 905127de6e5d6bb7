#include "runtime/execute.h"

#include "runtime/errors.h"

namespace quarn::runtime {

int Execute(cli::Command& root, std::ostream& err) {
  base::Status st = root.Execute();
  if (st) return 0;
  if (const auto* silent = st.error().As<SilentExitError>()) return silent->SilentExitCode();
  const cli::Flag* output = root.PersistentFlags().Lookup("output");
  std::string format = output != nullptr ? output->value->String() : "table";
  return FormatError(st.error(), format, err);
}

}  // namespace quarn::runtime
