#include "runtime/run_handler.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "operation/operation_command.h"
#include "output/jq_filter.h"
#include "output/output.h"
#include "request/request_body.h"
#include "request/safe_input.h"
#include "runtime/dry_run.h"
#include "runtime/errors.h"
#include "runtime/host_resolution.h"
#include "runtime/invocation.h"
#include "runtime/run_context.h"

namespace quarn::runtime {
namespace {

// The --jq program compiled, so that one that does not compile is reported before anything
// is sent; nullopt without a program.
base::Result<std::optional<output::JqProgram>> compileFilter(const operation::OperationCommand& cmd) {
  const operation::ControlFlags& control = cmd.Control();
  const std::string flag = control.jq_flag.empty() ? std::string(output::kJqFlag) : control.jq_flag;
  const std::string program = control.jq_flag.empty() ? ContextOf(cmd).options.jq : control.jq;
  if (program.empty()) return std::nullopt;
  if (control.dry_run) {
    return base::Fail("--" + flag + " cannot be used with --" + control.dry_run_flag +
                      ": a dry run prints the request, not a response");
  }
  auto compiled = output::JqProgram::Compile(program);
  if (!compiled) return base::Fail(compiled.error());
  return std::optional<output::JqProgram>(std::move(*compiled));
}

// Runs the --jq program on `body`, writing each result as it comes, so an endless program
// ends when its reader does. Results before a failure are written; halt_error's text goes to
// the error stream and its code ends the process.
base::Status runFilter(operation::OperationCommand& cmd, output::JqProgram& filter, std::string_view body,
                       std::string_view format) {
  auto writer = output::NewResultWriter(format, cmd.Out());
  if (!writer) return base::Fail(writer.error());
  auto exit = filter.Run(body, cmd.Err(), [&](nlohmann::json r) { return (*writer)->Add(std::move(r)); });
  const base::Status written = (*writer)->Finish();
  if (!exit) return base::Fail(exit.error());
  QUARN_TRY(written);
  if (!exit->message.empty()) cmd.Err() << exit->message << std::flush;
  if (exit->code == 0) return {};
  const std::string halted = "jq: halted with exit code " + std::to_string(exit->code);
  return base::Fail(base::Error::Make<SilentExitError>(halted, exit->code));
}

}  // namespace

base::Status runOperation(cli::Command& command, const std::vector<std::string>&) {
  auto& cmd = static_cast<operation::OperationCommand&>(command);
  const operation::CommandSpec& spec = cmd.Spec();
  const operation::ControlFlags& control = cmd.Control();
  const bool has_body = spec.request_body.has_value();

  auto filter = compileFilter(cmd);
  if (!filter) return base::Fail(filter.error());
  QUARN_TRY(request::resolveSafeInputFlags(cmd, spec.params, cmd.Values()));
  QUARN_TRY(request::validateRequiredSafeParams(cmd, spec.params, has_body));
  const bool dry_run = control.dry_run;

  const bool is_public = spec.security && spec.security->public_;
  auto loaded = LoadHost(cmd, spec.default_hostname, {.required = !is_public, .refresh = !dry_run});
  if (!loaded) return base::Fail(loaded.error());

  InvocationInputs in;
  if (has_body && cmd.FlagChanged(control.file_flag)) {
    auto bytes = request::ReadBody(control.file, cmd.In());
    if (!bytes) return base::Fail(bytes.error());
    in.file_bytes = std::move(*bytes);
    in.file_given = true;
  }
  Invocation inv;
  inv.spec = &spec;
  inv.host = std::move(loaded->host);
  inv.options = std::move(loaded->options);
  inv.dry_run = dry_run;
  inv.all = control.all;
  // A page budget beyond what an int counts is no budget at all.
  inv.max_pages = static_cast<int>(std::min<int64_t>(control.max_pages, std::numeric_limits<int>::max()));
  inv.wait = control.wait;

  const ChangedSet changed = request::operationChangedFlags(cmd, spec.params);
  in.values = &cmd.Values();
  in.changed = &changed;
  in.set = control.set;
  in.set_str = control.set_str;

  auto result = InvokeOperation(http::Context::Background(), in, inv);
  if (!result) return base::Fail(result.error());
  if (result->dry_run) {
    writeDryRun(cmd.Out(), *result->dry_run);
    return {};
  }
  const std::string& format = ContextOf(cmd).options.output;
  if (!*filter) return output::FormatOutput(result->body, format, cmd.Out(), spec.output);
  return runFilter(cmd, **filter, result->body, format);
}

}  // namespace quarn::runtime
