// One operation from parsed flags to a response body or a dry-run request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "http/client.h"
#include "http/context.h"
#include "operation/command_spec.h"
#include "operation/operation_command.h"

namespace quarn::runtime {

/// Names and flags of the parameters that count as supplied.
using ChangedSet = std::map<std::string, bool>;

/// The operation to run, where, and which of its paths to take.
struct Invocation {
  const operation::CommandSpec* spec = nullptr;
  std::string host;
  http::HostOptions options;  ///< of every exchange the operation makes
  bool dry_run = false;
  bool all = false;
  int max_pages = 0;  // 0 means operation::kDefaultMaxPages
  bool wait = false;
};

/// What the run handler gathered beside the record.
struct InvocationInputs {
  const operation::ValueTable* values = nullptr;
  const ChangedSet* changed = nullptr;  // may be null: then any value-table entry counts
  std::string file_bytes;
  bool file_given = false;
  std::vector<std::string> set;
  std::vector<std::string> set_str;
};

/// Either a response body or, under dry run, the request that would have been sent.
struct InvokeResult {
  std::string body;
  std::optional<nlohmann::ordered_json> dry_run;
};

base::Result<InvokeResult> InvokeOperation(const http::Context& ctx, const InvocationInputs& in, const Invocation& inv);

/// Checks required and enumerated parameters, places every supplied one, builds the body:
/// the exchange the operation sends first, with the target's parameters substituted and its
/// query attached.
base::Result<http::Exchange> resolveOperationRequest(const InvocationInputs& in, const Invocation& inv);

/// The parameter's typed value (its storage, else its default parsed by type); nullopt when none.
base::Result<std::optional<operation::ParamValue>> operationValue(const InvocationInputs& in, const operation::ParamSpec& p);
/// Text form: integers in decimal, floats in plain shortest decimal, a list by its first element.
std::string operationStringValue(const std::optional<operation::ParamValue>& v);

}  // namespace quarn::runtime
