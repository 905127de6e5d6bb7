#include "catalog/schema_text.h"

#include <memory>
#include <utility>

#include "catalog/catalog_json_reader.h"

namespace quarn::catalog {
namespace {

// Straight from the text into the node: decoding runs for every body shape a catalog reads,
// so it skips building a document first.
bool readNode(CatalogJsonReader& r, operation::SchemaSpec& out) {
  return r.Object([&](std::string_view key) {
    if (key == "ref") return r.String(out.ref);
    if (key == "type") return r.String(out.type);
    if (key == "properties") {
      return r.Object([&](std::string_view name) { return readNode(r, out.properties[std::string(name)]); });
    }
    if (key == "required") {
      return r.Array([&] {
        std::string name;
        if (!r.String(name)) return false;
        out.required.push_back(std::move(name));
        return true;
      });
    }
    if (key == "items") {
      auto items = std::make_shared<operation::SchemaSpec>();
      if (!readNode(r, *items)) return false;
      out.items = std::move(items);
      return true;
    }
    return r.Skip();
  });
}

}  // namespace

void WriteSchemaJson(CatalogJsonWriter& w, const operation::SchemaSpec& s) {
  w.BeginObject();
  w.OptionalString("ref", s.ref);
  w.OptionalString("type", s.type);
  if (!s.properties.empty()) {
    w.Key("properties");
    w.BeginObject();
    for (const auto& [name, child] : s.properties) {
      w.Key(name);
      WriteSchemaJson(w, child);
    }
    w.EndObject();
  }
  w.OptionalStrings("required", s.required);
  if (s.items) {
    w.Key("items");
    WriteSchemaJson(w, *s.items);
  }
  w.EndObject();
}

std::string EncodeSchema(const operation::SchemaSpec& schema) {
  CatalogJsonWriter w(base::JsonLayout::kCompact);
  WriteSchemaJson(w, schema);
  return w.Take();
}

base::Result<operation::SchemaSpec> DecodeSchema(std::string_view compact) {
  CatalogJsonReader reader(compact);
  operation::SchemaSpec out;
  if (!readNode(reader, out) || !reader.End()) return base::Fail("decode schema: invalid schema text");
  return out;
}

}  // namespace quarn::catalog
