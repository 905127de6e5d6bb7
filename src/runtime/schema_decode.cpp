#include "runtime/schema_decode.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "runtime/catalog_json_reader.h"

namespace quarn::runtime {
namespace {


nlohmann::json toJSON(const SchemaSpec& s) {
  nlohmann::json j = nlohmann::json::object();
  if (!s.ref.empty()) j["$"] = s.ref;
  if (!s.type.empty()) j["t"] = s.type;
  if (!s.properties.empty()) {
    nlohmann::json props = nlohmann::json::object();
    for (const auto& [name, child] : s.properties) props[name] = toJSON(child);
    j["p"] = std::move(props);
  }
  if (!s.required.empty()) j["r"] = s.required;
  if (s.items) j["i"] = toJSON(*s.items);
  return j;
}

// Straight from the text into the node: decoding runs for every body shape a catalog reads,
// so it skips building a document first.
bool readNode(CatalogJsonReader& r, SchemaSpec& out) {
  return r.Object([&](std::string_view key) {
    if (key == "$") return r.String(out.ref);
    if (key == "t") return r.String(out.type);
    if (key == "p") {
      return r.Object([&](std::string_view name) { return readNode(r, out.properties[std::string(name)]); });
    }
    if (key == "r") {
      return r.Array([&] {
        std::string name;
        if (!r.String(name)) return false;
        out.required.push_back(std::move(name));
        return true;
      });
    }
    if (key == "i") {
      auto items = std::make_shared<SchemaSpec>();
      if (!readNode(r, *items)) return false;
      out.items = std::move(items);
      return true;
    }
    return r.Skip();
  });
}

}  // namespace

std::string EncodeSchema(const SchemaSpec& schema) { return toJSON(schema).dump(); }

base::Result<SchemaSpec> DecodeSchema(std::string_view compact) {
  CatalogJsonReader reader(compact);
  SchemaSpec out;
  if (!readNode(reader, out) || !reader.End()) return base::Fail("decode schema: invalid schema text");
  return out;
}

}  // namespace quarn::runtime
