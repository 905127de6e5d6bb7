#include "mcp/tool_definitions.h"

#include "mcp/input_schema.h"
#include "mcp/tool_name.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

json tool(std::string name, std::string description, json properties, json required, bool read_only) {
  json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
  if (!required.empty()) schema["required"] = std::move(required);
  return {{"name", std::move(name)},
          {"description", std::move(description)},
          {"inputSchema", std::move(schema)},
          {"annotations", {{"readOnlyHint", read_only}}}};
}

json pathProperty(std::string_view program) {
  return {{"type", "string"},
          {"description", "the operation's command path, as search returns it: \"alerts get-alerts\" for `" +
                              std::string(program) + " alerts get-alerts`"}};
}

}  // namespace

json SearchToolDefinition(std::string_view program) {
  const std::string p(program);
  return tool(kSearchTool,
              "Find the " + p + " operations for an intent, best first: the records of `" + p +
                  " search --json` (path, summary, HTTP method and path, flags, body). Run one with call.",
              {{"query", {{"type", "string"}, {"description", "what you want to do, in a few words"}}},
               {"limit", {{"type", "integer"}, {"minimum", 1}, {"default", 20}, {"description", "most results"}}}},
              json::array({"query"}), true);
}

json ShowToolDefinition(std::string_view program) {
  const std::string p(program);
  return tool(kShowTool,
              "The full record of one " + p + " operation (`" + p +
                  " commands show --json`): flags with types, enums and defaults, body shape, output and paging.",
              {{"path", pathProperty(program)}}, json::array({"path"}), true);
}

json CallToolDefinition(std::string_view program, bool allow_write) {
  const std::string p(program);
  std::string description = "Run one " + p +
                            " operation and return its JSON response (an error envelope when it fails). "
                            "Flags go in args by flag name without dashes ({\"id\": \"7\"}); lists as arrays.";
  description += allow_write ? " Every operation may run, including those that change data."
                             : " Only operations that read (GET, HEAD) may run: the server was not started with "
                               "--allow-write.";
  json properties = {
      {"path", pathProperty(program)},
      {"args",
       {{"type", "object"},
        {"description", "flag values by flag name, as show lists them"},
        {"additionalProperties", {{"type", json::array({"string", "number", "integer", "boolean", "array"})}}}}},
      {kBodyArgument,
       {{"type", json::array({"object", "array"})},
        {"description", "JSON request body, for operations that take one"}}},
      {kAllArgument, {{"type", "boolean"}, {"description", "fetch every page and merge them (paged operations)"}}},
      {kWaitArgument, {{"type", "boolean"}, {"description", "poll a long-running operation until it completes"}}},
      {kDryRunArgument,
       {{"type", "boolean"}, {"description", "return the request that would be sent, without sending it"}}},
  };
  return tool(kCallTool, std::move(description), std::move(properties), json::array({"path"}), !allow_write);
}

json OperationToolDefinition(const Operation& op) {
  std::string description = op.summary.empty() ? op.CommandPath() : op.summary;
  description += "\n\n" + op.method + " " + op.path_template;
  if (op.deprecated) description += "\n\nDeprecated.";
  return {{"name", ToolName(op.path)},
          {"description", std::move(description)},
          {"inputSchema", OperationInputSchema(op)},
          {"annotations", {{"readOnlyHint", op.ReadOnly()}}}};
}

}  // namespace quarn::mcp
