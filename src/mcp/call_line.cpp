#include "mcp/call_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/json.h"
#include "base/text.h"
#include "mcp/input_schema.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

base::Error argumentError(std::string_view name, std::string_view problem) {
  return base::Error::New("argument " + std::string(name) + ": " + std::string(problem));
}

const char* kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "a fraction";
    default:
      return "a number";
  }
}

// The command-line text of one value of `type`; `name` says which argument (or item) it is.
base::Result<std::string> valueText(const OperationFlag& f, std::string_view type, const json& v,
                                    const std::string& name) {
  if (type == "bool") {
    if (!v.is_boolean()) return base::Fail(argumentError(name, std::string("expected a boolean, got ") + kindOf(v)));
    return std::string(v.get<bool>() ? "true" : "false");
  }
  if (type == "int64") {
    const bool fits = v.is_number_integer() &&
                      (!v.is_number_unsigned() ||
                       v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    if (base::IntegerLiteral(v) || (v.is_number_integer() && !fits)) {
      return base::Fail(argumentError(name, "the integer is out of range"));
    }
    if (!fits) return base::Fail(argumentError(name, std::string("expected an integer, got ") + kindOf(v)));
    return std::to_string(v.get<std::int64_t>());
  }
  if (type == "float64") {
    if (!v.is_number()) return base::Fail(argumentError(name, std::string("expected a number, got ") + kindOf(v)));
    if (v.is_number_integer()) return base::WriteJsonCompact(v);
    return base::FormatNumberECMA(v.get<double>());
  }
  if (!v.is_string()) return base::Fail(argumentError(name, std::string("expected a string, got ") + kindOf(v)));
  std::string text = v.get<std::string>();
  if (!f.enum_.empty() && std::find(f.enum_.begin(), f.enum_.end(), text) == f.enum_.end()) {
    return base::Fail(argumentError(name, base::Quote(text) + " is not one of " + base::Join(f.enum_, ", ")));
  }
  return text;
}

// One `--flag=value` per value; a list flag takes one per item, because the command line
// splits a value at commas.
base::Status appendFlag(const OperationFlag& f, const json& v, std::vector<std::string>& args) {
  if (!f.type.starts_with("[]")) {
    auto text = valueText(f, f.type, v, f.flag);
    if (!text) return base::Fail(text.error());
    args.push_back("--" + f.flag + "=" + *text);
    return {};
  }
  if (!v.is_array()) return base::Fail(argumentError(f.flag, std::string("expected an array, got ") + kindOf(v)));
  const std::string_view item_type = std::string_view(f.type).substr(2);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string item = f.flag + " item " + std::to_string(i + 1);
    auto text = valueText(f, item_type, v[i], item);
    if (!text) return base::Fail(text.error());
    if (text->empty()) return base::Fail(argumentError(item, "a list item cannot be empty"));
    if (text->find(',') != std::string::npos) {
      return base::Fail(argumentError(item, "a list item cannot hold a comma (the command line splits at commas)"));
    }
    args.push_back("--" + f.flag + "=" + *text);
  }
  return {};
}

// The flags the server adds itself must reach the program, not a parameter of the same name.
base::Status checkSteeringFlag(const Operation& op, std::string_view argument, const std::string& flag) {
  if (op.FindFlag(flag) == nullptr) return {};
  return base::Fail(argumentError(argument, "operation " + base::Quote(op.CommandPath()) + " has a parameter --" +
                                                flag + " of its own, so the server cannot pass its --" + flag));
}

base::Status appendSteering(const Operation& op, const CallRequest& request, const SessionPins& pins,
                            std::vector<std::string>& args) {
  if (request.all) {
    if (!op.paged)
      return base::Fail(argumentError(kAllArgument, "operation " + base::Quote(op.CommandPath()) + " does not page"));
    QUARN_TRY(checkSteeringFlag(op, kAllArgument, "all"));
    args.emplace_back("--all");
  }
  if (request.wait) {
    if (!op.CanWait()) {
      return base::Fail(argumentError(kWaitArgument, "operation " + base::Quote(op.CommandPath()) + " is a " +
                                                         op.method +
                                                         "; only POST, PUT, PATCH and DELETE can be waited for"));
    }
    QUARN_TRY(checkSteeringFlag(op, kWaitArgument, "wait"));
    args.emplace_back("--wait");
  }
  if (request.dry_run) {
    QUARN_TRY(checkSteeringFlag(op, kDryRunArgument, "dry-run"));
    args.emplace_back("--dry-run");
  }
  args.emplace_back("-o=json");
  if (!pins.hostname.empty()) {
    QUARN_TRY(checkSteeringFlag(op, "hostname", "hostname"));
    args.push_back("--hostname=" + pins.hostname);
  }
  if (pins.debug) {
    QUARN_TRY(checkSteeringFlag(op, "debug", "debug"));
    args.emplace_back("--debug");
  }
  if (pins.insecure) {
    QUARN_TRY(checkSteeringFlag(op, "insecure", "insecure"));
    args.emplace_back("--insecure");
  }
  return {};
}

base::Result<std::string> bodyInput(const Operation& op, const CallRequest& request) {
  if (!request.body) {
    if (op.body && op.body->required)
      return base::Fail(argumentError(kBodyArgument, "the operation needs a request body"));
    return std::string();
  }
  if (!op.body) {
    return base::Fail(
        argumentError(kBodyArgument, "operation " + base::Quote(op.CommandPath()) + " takes no request body"));
  }
  const json& body = *request.body;
  const auto type = op.body->schema.find("type");
  if (type != op.body->schema.end() &&
      ((*type == "object" && !body.is_object()) || (*type == "array" && !body.is_array()))) {
    return base::Fail(argumentError(
        kBodyArgument,
        "expected " + std::string(*type == "object" ? "an object" : "an array") + ", got " + kindOf(body)));
  }
  return base::WriteJsonCompact(body);
}

}  // namespace

base::Result<CommandLine> BuildCommandLine(const Operation& op, const CallRequest& request, const SessionPins& pins) {
  CommandLine line;
  line.args = op.path;
  for (const auto& [name, value] : request.flags.items()) {
    const OperationFlag* f = op.FindFlag(name);
    if (f == nullptr) {
      std::vector<std::string> known;
      for (const OperationFlag& each : op.flags) known.push_back(each.flag);
      const std::string takes = known.empty() ? "it takes no flags" : "its flags are " + base::Join(known, ", ");
      return base::Fail(
          argumentError(name, "operation " + base::Quote(op.CommandPath()) + " has no such flag; " + takes));
    }
    if (value.is_null()) continue;
    QUARN_TRY(appendFlag(*f, value, line.args));
  }
  for (const OperationFlag& f : op.flags) {
    const auto given = request.flags.find(f.flag);
    if (op.FlagRequired(f) && (given == request.flags.end() || given->is_null())) {
      return base::Fail(argumentError(f.flag, "required by operation " + base::Quote(op.CommandPath())));
    }
  }
  auto input = bodyInput(op, request);
  if (!input) return base::Fail(input.error());
  QUARN_TRY(appendSteering(op, request, pins, line.args));
  if (request.body) {
    line.args.emplace_back("-f=-");
    line.input = std::move(*input);
  }
  return line;
}

}  // namespace quarn::mcp
