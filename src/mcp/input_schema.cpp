#include "mcp/input_schema.h"

#include <string_view>

#include "base/json.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

std::string_view itemType(std::string_view type) { return type.starts_with("[]") ? type.substr(2) : type; }

const char* jsonType(std::string_view type) {
  if (type == "bool") return "boolean";
  if (type == "int64") return "integer";
  if (type == "float64") return "number";
  return "string";
}

// The flag's default as a value of its type; null when the text does not read as one.
json typedDefault(std::string_view type, const std::string& text) {
  if (type == "bool") return text == "true" ? json(true) : text == "false" ? json(false) : json();
  if (type == "int64" || type == "float64") {
    auto number = base::ParseJson(text);
    if (!number || !number->is_number() || (type == "int64" && !number->is_number_integer())) return json();
    return *number;
  }
  if (type == "string") return text;
  return json();
}

void addProperty(json& schema, const char* name, json property) {
  if (!schema["properties"].contains(name)) schema["properties"][name] = std::move(property);
}

}  // namespace

json FlagSchema(const OperationFlag& flag) {
  const std::string_view item = itemType(flag.type);
  json value = {{"type", jsonType(item)}};
  if (!flag.enum_.empty()) value["enum"] = flag.enum_;
  if (!flag.format.empty()) value["format"] = flag.format;
  json schema = value;
  if (item != flag.type) schema = {{"type", "array"}, {"items", std::move(value)}};
  if (!flag.default_.empty()) {
    if (json d = typedDefault(flag.type, flag.default_); !d.is_null()) schema["default"] = std::move(d);
  }
  if (!flag.help.empty()) schema["description"] = flag.help;
  if (flag.deprecated) schema["deprecated"] = true;
  return schema;
}

json BodySchema(const json& shape) {
  json schema = json::object();
  if (!shape.is_object()) return schema;
  if (const auto type = shape.find("type"); type != shape.end() && type->is_string() && !type->empty()) {
    schema["type"] = *type;
  }
  // A reference names the shape it stands for; the shapes themselves are not published.
  if (const auto ref = shape.find("ref"); ref != shape.end() && ref->is_string() && !ref->empty()) {
    const std::string text = ref->get<std::string>();
    schema["title"] = text.substr(text.rfind('/') + 1);
  }
  if (const auto properties = shape.find("properties"); properties != shape.end() && properties->is_object()) {
    for (const auto& [name, property] : properties->items()) schema["properties"][name] = BodySchema(property);
  }
  if (const auto required = shape.find("required"); required != shape.end() && required->is_array()) {
    schema["required"] = *required;
  }
  if (const auto items = shape.find("items"); items != shape.end()) schema["items"] = BodySchema(*items);
  return schema;
}

json OperationInputSchema(const Operation& op) {
  json schema = {{"type", "object"}, {"properties", json::object()}};
  json required = json::array();
  for (const OperationFlag& f : op.flags) {
    schema["properties"][f.flag] = FlagSchema(f);
    if (op.FlagRequired(f)) required.push_back(f.flag);
  }
  if (op.body) {
    json body = op.body->schema.is_null() ? json::object() : BodySchema(op.body->schema);
    body["description"] = "JSON request body";
    if (op.body->required && !schema["properties"].contains(kBodyArgument)) required.push_back(kBodyArgument);
    addProperty(schema, kBodyArgument, std::move(body));
  }
  if (op.paged) {
    addProperty(schema, kAllArgument, {{"type", "boolean"}, {"description", "fetch every page and merge them"}});
  }
  if (op.CanWait()) {
    addProperty(schema, kWaitArgument,
                {{"type", "boolean"}, {"description", "poll a long-running operation until it completes"}});
  }
  addProperty(schema, kDryRunArgument,
              {{"type", "boolean"}, {"description", "return the request that would be sent, without sending it"}});
  if (!required.empty()) schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  return schema;
}

}  // namespace quarn::mcp
