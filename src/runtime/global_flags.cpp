#include "runtime/global_flags.h"

#include <string>

#include "output/jq_filter.h"
#include "output/output.h"

namespace quarn::runtime {

void DeclareGlobalFlags(cli::Command& root, GlobalOptions& options, const config::Manifest& manifest) {
  cli::FlagSet& flags = root.PersistentFlags();
  flags.String("hostname", "", "", "Server hostname (overrides $" + manifest.cli.host_env + ")", &options.hostname);
  flags.String(std::string(kOutputFlag), "o", "table", "Output format: table|json|yaml|raw", &options.output);
  flags.String(std::string(output::kJqFlag), "", "", std::string(output::kJqFlagHelp), &options.jq);
  cli::Flag& insecure =
      flags.Bool("insecure", "", false, "Skip TLS certificate verification for this invocation", &options.insecure);
  insecure.hidden = true;
  flags.Bool("debug", "", false, "Print HTTP request/response details to stderr", &options.debug).hidden = true;
  root.RegisterFlagCompletion(std::string(kOutputFlag),
                              [](cli::Command&, std::string_view) { return output::FormatterNames(); });
}

catalog::CatalogOutputFormats PublishedOutputFormats(const cli::Command& root) {
  catalog::CatalogOutputFormats out;
  out.default_format = "table";
  out.formats = output::FormatterNames();
  if (root.PersistentFlags().Lookup(output::kJqFlag) != nullptr) out.filter_flag = output::kJqFlag;
  return out;
}

}  // namespace quarn::runtime
