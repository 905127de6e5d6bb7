#include "runtime/schema_decode.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace quarn::runtime {
namespace {

using nlohmann::json;

json toJSON(const SchemaSpec& s) {
  json j = json::object();
  if (!s.ref.empty()) j["$"] = s.ref;
  if (!s.type.empty()) j["t"] = s.type;
  if (!s.properties.empty()) {
    json props = json::object();
    for (const auto& [name, child] : s.properties) props[name] = toJSON(child);
    j["p"] = std::move(props);
  }
  if (!s.required.empty()) j["r"] = s.required;
  if (s.items) j["i"] = toJSON(*s.items);
  return j;
}

// Returns an empty text on success, else what was wrong.
std::string fromJSON(const json& j, SchemaSpec& out) {
  if (!j.is_object()) return "schema node is not an object";
  for (const auto& [key, value] : j.items()) {
    if (key == "$" || key == "t") {
      if (!value.is_string()) return "member \"" + key + "\" is not a string";
      (key == "$" ? out.ref : out.type) = value.get<std::string>();
    } else if (key == "p") {
      if (!value.is_object()) return "member \"p\" is not an object";
      for (const auto& [name, child] : value.items()) {
        if (auto err = fromJSON(child, out.properties[name]); !err.empty()) return err;
      }
    } else if (key == "r") {
      if (!value.is_array()) return "member \"r\" is not an array";
      for (const auto& name : value) {
        if (!name.is_string()) return "member \"r\" holds a non-string";
        out.required.push_back(name.get<std::string>());
      }
    } else if (key == "i") {
      auto items = std::make_shared<SchemaSpec>();
      if (auto err = fromJSON(value, *items); !err.empty()) return err;
      out.items = std::move(items);
    }
  }
  return {};
}

}  // namespace

std::string EncodeSchema(const SchemaSpec& schema) { return toJSON(schema).dump(); }

base::Result<SchemaSpec> DecodeSchema(std::string_view compact) {
  json j = json::parse(compact, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return base::Fail("decode schema: invalid JSON");
  SchemaSpec out;
  if (auto err = fromJSON(j, out); !err.empty()) return base::Fail("decode schema: " + err);
  return out;
}

}  // namespace quarn::runtime
