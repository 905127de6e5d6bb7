#include "mcp/tools.h"

#include <algorithm>
#include <ostream>

#include "base/json.h"
#include "base/number.h"
#include "base/text.h"
#include "mcp/call_line.h"
#include "mcp/call_result.h"
#include "mcp/input_schema.h"
#include "mcp/jsonrpc.h"
#include "mcp/operations.h"
#include "mcp/tool_definitions.h"
#include "mcp/tool_name.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kInvalidArgument = "invalid_argument";

json invalidArgument(const std::string& message) { return RefusalResult(kInvalidArgument, message); }

// The arguments a tool takes; anything else is named back to the caller.
std::optional<std::string> unknownArgument(const json& arguments, std::initializer_list<std::string_view> known) {
  for (const auto& [name, value] : arguments.items()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      std::vector<std::string> names(known.begin(), known.end());
      return "argument " + name + ": not taken by this tool; it takes " + base::Join(names, ", ");
    }
  }
  return std::nullopt;
}

// A steering argument (all, wait, dry_run): false when absent or null.
std::expected<bool, std::string> flagArgument(const json& arguments, const char* name) {
  const auto it = arguments.find(name);
  if (it == arguments.end() || it->is_null()) return false;
  if (!it->is_boolean()) return std::unexpected("argument " + std::string(name) + ": expected a boolean");
  return it->get<bool>();
}

std::expected<std::string, std::string> stringArgument(const json& arguments, const char* name) {
  const auto it = arguments.find(name);
  if (it == arguments.end() || it->is_null()) return std::unexpected("argument " + std::string(name) + " is required");
  if (!it->is_string()) return std::unexpected("argument " + std::string(name) + ": expected a string");
  const std::string text(base::TrimSpace(it->get<std::string>()));
  if (text.empty()) return std::unexpected("argument " + std::string(name) + " is empty");
  return text;
}

// Fills the steering part of `request` from `arguments`; the message names a bad argument.
std::optional<std::string> readSteering(const json& arguments, CallRequest& request) {
  for (auto [name, target] : {std::pair{kAllArgument, &request.all}, std::pair{kWaitArgument, &request.wait},
                              std::pair{kDryRunArgument, &request.dry_run}}) {
    auto value = flagArgument(arguments, name);
    if (!value) return value.error();
    *target = *value;
  }
  if (const auto body = arguments.find(kBodyArgument); body != arguments.end() && !body->is_null()) {
    request.body = *body;
  }
  return std::nullopt;
}

std::optional<std::size_t> readCursor(const json& params, std::size_t size) {
  const auto it = params.find("cursor");
  if (it == params.end() || it->is_null()) return 0;
  if (!it->is_string()) return std::nullopt;
  const std::string text = it->get<std::string>();
  const auto at = base::ParseDecimalSize(text);
  if (!at || *at == 0 || *at >= size) return std::nullopt;
  return *at;
}

}  // namespace

Tools::Tools(Runner runner, ToolsOptions options, std::ostream& log)
    : runner_(std::move(runner)), options_(std::move(options)), log_(log) {
  if (options_.mode == ToolMode::kCatalog) {
    listed_ = {SearchToolDefinition(options_.program), ShowToolDefinition(options_.program),
               CallToolDefinition(options_.program, options_.allow_write)};
  }
}

Tools::~Tools() = default;

std::string Tools::Instructions() const {
  std::string text = options_.mode == ToolMode::kCatalog
                         ? "Use search to find the " + options_.program +
                               " operation for an intent, show to read its flags and body, and call to run it."
                         : "Each " + options_.program +
                               " operation is a tool named after its command path; search finds the one for an "
                               "intent.";
  text += options_.allow_write ? " Operations that change data are enabled."
                               : " Only operations that read (GET, HEAD) are available.";
  return text;
}

base::Status Tools::load() {
  if (operations_) return {};
  const RunOutcome outcome = RunCaptured(runner_, {"commands", "--json", "-o=json"});
  if (outcome.exit_code != 0) {
    return base::Fail("read the command catalog: `commands --json` ended with exit status " +
                      std::to_string(outcome.exit_code) + ": " + std::string(base::TrimSpace(outcome.err)));
  }
  auto operations = ReadOperations(outcome.out);
  if (!operations) return base::Fail(operations.error());
  operations_ = std::move(*operations);
  if (options_.mode != ToolMode::kOperations) return {};
  listed_.push_back(SearchToolDefinition(options_.program));
  for (std::size_t i = 0; i < operations_->size(); ++i) {
    const Operation& op = (*operations_)[i];
    if (!by_tool_name_.emplace(ToolName(op.path), i).second) {
      log_ << options_.program << " mcp: operation " << base::Quote(op.CommandPath()) << " is left out: its tool name "
           << ToolName(op.path) << " is taken\n";
      continue;
    }
    if (op.ReadOnly() || options_.allow_write) listed_.push_back(OperationToolDefinition(op));
  }
  return {};
}

std::expected<json, RpcError> Tools::List(const json& params) {
  if (options_.mode == ToolMode::kOperations) {
    if (auto st = load(); !st) return std::unexpected(RpcError{ErrorCode::kInternalError, st.error().Message()});
  }
  const auto start = readCursor(params, listed_.size());
  if (!start) return std::unexpected(RpcError{ErrorCode::kInvalidParams, "invalid cursor"});
  const std::size_t end = std::min(listed_.size(), *start + kToolsPerPage);
  json result = {{"tools", json::array()}};
  for (std::size_t i = *start; i < end; ++i) result["tools"].push_back(listed_[i]);
  if (end < listed_.size()) result["nextCursor"] = std::to_string(end);
  return result;
}

std::expected<json, RpcError> Tools::Call(const json& params) {
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string()) {
    return std::unexpected(RpcError{ErrorCode::kInvalidParams, "tools/call needs the tool's \"name\""});
  }
  json arguments = json::object();
  if (const auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
    if (!given->is_object()) {
      return std::unexpected(RpcError{ErrorCode::kInvalidParams, "\"arguments\" must be an object"});
    }
    arguments = *given;
  }
  const std::string tool = name->get<std::string>();
  if (tool == kSearchTool) return search(arguments);
  if (options_.mode == ToolMode::kCatalog) {
    if (tool == kShowTool) return show(arguments);
    if (tool == kCallTool) return callByPath(arguments);
  } else {
    if (auto st = load(); !st) return std::unexpected(RpcError{ErrorCode::kInternalError, st.error().Message()});
    if (const auto it = by_tool_name_.find(tool); it != by_tool_name_.end()) {
      return callOperation((*operations_)[it->second], arguments);
    }
  }
  return std::unexpected(RpcError{ErrorCode::kInvalidParams, "unknown tool: " + tool});
}

json Tools::search(const json& arguments) {
  if (auto unknown = unknownArgument(arguments, {"query", "limit"})) return invalidArgument(*unknown);
  auto query = stringArgument(arguments, "query");
  if (!query) return invalidArgument(query.error());
  std::vector<std::string> args = {"search", "--json", "-o=json"};
  if (const auto limit = arguments.find("limit"); limit != arguments.end() && !limit->is_null()) {
    if (!limit->is_number_integer() || limit->get<std::int64_t>() < 1 || base::IntegerLiteral(*limit)) {
      return invalidArgument("argument limit: expected a whole number of 1 or more");
    }
    args.push_back("--limit=" + std::to_string(limit->get<std::int64_t>()));
  }
  // After "--" a query is only words, never a flag.
  args.emplace_back("--");
  args.push_back(*query);
  return OutcomeResult(RunCaptured(runner_, args), log_);
}

json Tools::show(const json& arguments) {
  if (auto unknown = unknownArgument(arguments, {"path"})) return invalidArgument(*unknown);
  auto path = stringArgument(arguments, "path");
  if (!path) return invalidArgument(path.error());
  std::vector<std::string> args = {"commands", "show", "--json", "-o=json", "--"};
  for (const std::string& word : base::Split(*path, " ")) {
    if (!word.empty()) args.push_back(word);
  }
  return OutcomeResult(RunCaptured(runner_, args), log_);
}

const Operation* Tools::findByPath(const std::string& path) const {
  std::vector<std::string> words;
  for (const std::string& word : base::Split(path, " ")) {
    if (!word.empty()) words.push_back(word);
  }
  const auto it =
      std::find_if(operations_->begin(), operations_->end(), [&](const Operation& op) { return op.path == words; });
  return it == operations_->end() ? nullptr : &*it;
}

json Tools::callByPath(const json& arguments) {
  if (auto unknown =
          unknownArgument(arguments, {"path", "args", kBodyArgument, kAllArgument, kWaitArgument, kDryRunArgument})) {
    return invalidArgument(*unknown);
  }
  auto path = stringArgument(arguments, "path");
  if (!path) return invalidArgument(path.error());
  if (auto st = load(); !st) return RefusalResult("general", st.error().Message());
  const Operation* op = findByPath(*path);
  if (op == nullptr) {
    return invalidArgument("argument path: no operation " + base::Quote(*path) +
                           "; search finds the path for an intent");
  }
  CallRequest request;
  if (const auto flags = arguments.find("args"); flags != arguments.end() && !flags->is_null()) {
    if (!flags->is_object()) return invalidArgument("argument args: expected an object of flag values by flag name");
    request.flags = *flags;
  }
  if (auto problem = readSteering(arguments, request)) return invalidArgument(*problem);
  return run(*op, request);
}

json Tools::callOperation(const Operation& op, const json& arguments) {
  CallRequest request;
  json steering = json::object();
  // A flag's name wins over a steering argument of the same name, as in the tool's schema.
  for (const auto& [name, value] : arguments.items()) {
    const bool steers =
        name == kBodyArgument || name == kAllArgument || name == kWaitArgument || name == kDryRunArgument;
    (steers && op.FindFlag(name) == nullptr ? steering : request.flags)[name] = value;
  }
  if (auto problem = readSteering(steering, request)) return invalidArgument(*problem);
  return run(op, request);
}

json Tools::run(const Operation& op, const CallRequest& request) {
  if (!op.ReadOnly() && !options_.allow_write) {
    return RefusalResult("not_allowed", "operation " + base::Quote(op.CommandPath()) + " changes data (" + op.method +
                                            "); the server runs only GET and HEAD operations unless started with "
                                            "--allow-write");
  }
  auto line = BuildCommandLine(op, request, options_.pins);
  if (!line) return invalidArgument(line.error().Message());
  return OutcomeResult(RunCaptured(runner_, line->args, line->input), log_);
}

}  // namespace quarn::mcp
