#include "catalog/schema_text.h"

#include <memory>
#include <utility>

#include "base/json/members.h"

namespace quarn::catalog {
namespace {

using operation::SchemaSpec;

base::JsonMembers<SchemaSpec> schemaMembers();

void writeItems(base::JsonWriter& w, const base::JsonMember<SchemaSpec>& m, const SchemaSpec& s) {
  if (!s.items) return;
  w.Key(m.key);
  base::WriteJsonRecord(w, *s.items, schemaMembers());
}

bool readItems(base::JsonReader& r, SchemaSpec& s) {
  auto items = std::make_shared<SchemaSpec>();
  if (!base::ReadJsonRecord(r, *items, schemaMembers())) return false;
  s.items = std::move(items);
  return true;
}

// Straight from the text into the node: decoding runs for every body shape a catalog reads,
// so it skips building a document first.
base::JsonMembers<SchemaSpec> schemaMembers() {
  static constexpr base::JsonMember<SchemaSpec> kMembers[] = {
      base::JsonField<&SchemaSpec::ref>("ref", base::JsonPresence::kOmitEmpty),
      base::JsonField<&SchemaSpec::type>("type", base::JsonPresence::kOmitEmpty),
      base::JsonField<&SchemaSpec::properties, schemaMembers>("properties", base::JsonPresence::kOmitEmpty),
      base::JsonField<&SchemaSpec::required>("required", base::JsonPresence::kOmitEmpty),
      {"items", base::JsonPresence::kOmitEmpty, &writeItems, &readItems},
  };
  return kMembers;
}

}  // namespace

std::string EncodeSchema(const SchemaSpec& schema) {
  base::JsonWriter w(base::JsonLayout::kCompact);
  base::WriteJsonRecord(w, schema, schemaMembers());
  return w.Take();
}

base::Result<SchemaSpec> DecodeSchema(std::string_view compact) {
  base::JsonReader reader(compact);
  SchemaSpec out;
  if (!base::ReadJsonRecord(reader, out, schemaMembers()) || !reader.End()) {
    return base::Fail("decode schema: invalid schema text");
  }
  return out;
}

}  // namespace quarn::catalog
