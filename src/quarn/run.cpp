#include "quarn/run.h"

#include <iostream>

#include "quarn/app.h"
#include "quarn/version.h"
#include "runtime/errors.h"
#include "runtime/execute.h"

namespace quarn {

int Run(const RunOptions& o) {
  std::ostream& err = o.err ? *o.err : std::cerr;
  auto manifest = config::Load(o.manifest);
  if (!manifest) return runtime::FormatError(manifest.error(), "table", err);
  SetVersionDefaults(o.version, o.commit, o.date);

  auto root = NewApp(std::make_shared<const config::Manifest>(std::move(*manifest)));
  root->SetArgs(o.args);
  if (o.out) root->SetOut(o.out);
  if (o.err) root->SetErr(o.err);
  if (o.in) root->SetIn(o.in);
  if (o.mount) {
    if (auto st = o.mount(*root); !st) return runtime::FormatError(st.error(), "table", err);
  }
  return runtime::Execute(*root, err);
}

}  // namespace quarn
