#include "mcp/operations.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

std::string stringMember(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool boolMember(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::vector<std::string> stringsMember(const json& object, const char* key) {
  std::vector<std::string> out;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const json& item : *it) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

OperationFlag readFlag(const json& f) {
  OperationFlag out;
  out.flag = stringMember(f, "flag");
  out.location = stringMember(f, "location");
  out.type = stringMember(f, "type");
  out.required = boolMember(f, "required");
  out.default_ = stringMember(f, "default");
  out.enum_ = stringsMember(f, "enum");
  out.format = stringMember(f, "format");
  out.deprecated = boolMember(f, "deprecated");
  out.help = stringMember(f, "help");
  return out;
}

Operation readOperation(const json& entry) {
  Operation op;
  op.path = stringsMember(entry, "path");
  op.summary = stringMember(entry, "summary");
  if (const auto http = entry.find("http"); http != entry.end() && http->is_object()) {
    op.method = stringMember(*http, "method");
    op.path_template = stringMember(*http, "path_template");
  }
  if (const auto flags = entry.find("flags"); flags != entry.end() && flags->is_array()) {
    for (const json& f : *flags) {
      if (f.is_object() && !stringMember(f, "flag").empty()) op.flags.push_back(readFlag(f));
    }
  }
  if (const auto body = entry.find("body"); body != entry.end() && body->is_object()) {
    OperationBody b;
    b.required = boolMember(*body, "required");
    if (const auto schema = body->find("schema"); schema != body->end() && schema->is_object()) b.schema = *schema;
    op.body = std::move(b);
  }
  if (const auto output = entry.find("output"); output != entry.end() && output->is_object()) {
    const auto pagination = output->find("pagination");
    op.paged = pagination != output->end() && pagination->is_object();
  }
  op.deprecated = boolMember(entry, "deprecated");
  return op;
}

}  // namespace

std::string Operation::CommandPath() const { return base::Join(path, " "); }

bool Operation::ReadOnly() const { return method == "GET" || method == "HEAD"; }

bool Operation::CanWait() const {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

bool Operation::FlagRequired(const OperationFlag& f) const {
  if (!f.default_.empty()) return false;
  if (f.location == "path") return true;
  return f.required && !(f.location == "variable" && body.has_value());
}

const OperationFlag* Operation::FindFlag(std::string_view flag) const {
  const auto it = std::find_if(flags.begin(), flags.end(), [&](const OperationFlag& f) { return f.flag == flag; });
  return it == flags.end() ? nullptr : &*it;
}

base::Result<std::vector<Operation>> ReadOperations(std::string_view catalog_json) {
  auto doc = base::ParseJson(catalog_json);
  if (!doc) return base::Fail(base::Error::Prefix("read the command catalog", doc.error()));
  const auto commands = doc->find("commands");
  if (!doc->is_object() || commands == doc->end() || !commands->is_array()) {
    return base::Fail("read the command catalog: no \"commands\" list");
  }
  std::vector<Operation> out;
  for (const json& entry : *commands) {
    // Only entries the command line can run as one operation; hidden ones are left out by
    // the catalog itself.
    if (!entry.is_object() || stringMember(entry, "kind") != "operation") continue;
    Operation op = readOperation(entry);
    if (op.path.empty() || op.method.empty()) continue;
    out.push_back(std::move(op));
  }
  return out;
}

}  // namespace quarn::mcp
