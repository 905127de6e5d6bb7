#include "tools/gen/schema_reduce.h"

#include <algorithm>
#include <memory>

namespace telvio::gen {
namespace {

using quarn::base::Fail;
using quarn::base::Result;
using quarn::base::Status;
using quarn::operation::SchemaSpec;

std::string refOf(const YAML::Node& node) {
  if (!node.IsMap()) return {};
  const YAML::Node ref = node["$ref"];
  return ref && ref.IsScalar() ? ref.as<std::string>() : std::string();
}

// JSON pointer token unescaping: "~1" is "/", "~0" is "~".
std::string unescapeToken(std::string token) {
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '1' ? '/' : '~';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

void addRequired(SchemaSpec& out, const std::string& name) {
  if (std::find(out.required.begin(), out.required.end(), name) == out.required.end()) {
    out.required.push_back(name);
  }
}

}  // namespace

std::string SchemaType(const YAML::Node& schema) {
  if (!schema.IsMap()) return {};
  const YAML::Node type = schema["type"];
  if (!type) return {};
  if (type.IsScalar()) return type.as<std::string>();
  if (type.IsSequence()) {
    for (const auto& t : type) {
      if (t.IsScalar() && t.as<std::string>() != "null") return t.as<std::string>();
    }
  }
  return {};
}

Result<YAML::Node> RefResolver::lookup(const std::string& ref) const {
  if (!ref.starts_with("#/")) return Fail("reference " + ref + " is not local to the document");
  YAML::Node cur = root_;
  size_t pos = 2;
  while (pos <= ref.size()) {
    size_t slash = ref.find('/', pos);
    if (slash == std::string::npos) slash = ref.size();
    std::string token = unescapeToken(ref.substr(pos, slash - pos));
    if (!cur.IsMap()) return Fail("reference " + ref + " does not resolve");
    const YAML::Node next = static_cast<const YAML::Node&>(cur)[token];
    if (!next) return Fail("reference " + ref + " does not resolve");
    cur.reset(next);  // plain assignment would write through to the document
    pos = slash + 1;
  }
  return cur;
}

Result<YAML::Node> RefResolver::Resolve(const YAML::Node& node) const {
  YAML::Node cur = node;
  std::vector<std::string> seen;
  for (std::string ref = refOf(cur); !ref.empty(); ref = refOf(cur)) {
    if (std::find(seen.begin(), seen.end(), ref) != seen.end()) return Fail("reference loop at " + ref);
    seen.push_back(ref);
    auto target = lookup(ref);
    if (!target) return std::unexpected(target.error());
    cur.reset(*target);
  }
  return cur;
}

Result<SchemaSpec> RefResolver::Reduce(const YAML::Node& schema) const {
  SchemaSpec out;
  std::vector<std::string> stack;
  QUARN_TRY(reduceInto(schema, out, stack));
  return out;
}

Status RefResolver::reduceInto(const YAML::Node& schema, SchemaSpec& out, std::vector<std::string>& stack) const {
  if (!schema || schema.IsNull()) return {};
  if (!schema.IsMap()) return Fail("schema is not a mapping");
  if (std::string ref = refOf(schema); !ref.empty()) {
    if (std::find(stack.begin(), stack.end(), ref) != stack.end()) {
      return Fail("schema " + ref + " refers to itself and cannot be expanded");
    }
    auto target = lookup(ref);
    if (!target) return std::unexpected(target.error());
    stack.push_back(ref);
    auto st = reduceInto(*target, out, stack);
    stack.pop_back();
    return st;
  }
  if (const YAML::Node all = schema["allOf"]; all && all.IsSequence()) {
    for (const auto& member : all) QUARN_TRY(reduceInto(member, out, stack));
  }
  if (std::string type = SchemaType(schema); !type.empty()) out.type = type;
  if (const YAML::Node props = schema["properties"]; props && props.IsMap()) {
    for (const auto& kv : props) {
      QUARN_TRY(reduceInto(kv.second, out.properties[kv.first.as<std::string>()], stack));
    }
  }
  if (const YAML::Node req = schema["required"]; req && req.IsSequence()) {
    for (const auto& name : req) addRequired(out, name.as<std::string>());
  }
  if (const YAML::Node items = schema["items"]; items && items.IsMap()) {
    auto child = std::make_shared<SchemaSpec>();
    QUARN_TRY(reduceInto(items, *child, stack));
    out.items = std::move(child);
  }
  return {};
}

}  // namespace telvio::gen
