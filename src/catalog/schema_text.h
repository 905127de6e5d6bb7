// Request-body shapes as compact JSON text: the form generated tables store and the catalog
// publishes, so a table decodes a shape only when a body is built from it.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "runtime/catalog_json_writer.h"
#include "runtime/command_spec.h"

namespace quarn::runtime {

/// Writes `schema` as an object with the members "ref", "type", "properties" (by name),
/// "required" and "items", in that order, each left out when empty.
void WriteSchemaJson(CatalogJsonWriter& w, const SchemaSpec& schema);
/// The same as compact JSON text.
[[nodiscard]] std::string EncodeSchema(const SchemaSpec& schema);

/// Reads the text written by EncodeSchema. Fails with "decode schema: ..." when the text is
/// not JSON or a member has the wrong type; unknown members are ignored.
[[nodiscard]] base::Result<SchemaSpec> DecodeSchema(std::string_view compact);

/// The decoded shape of one generated body, built on the first call and kept for the process.
/// Generated texts are checked when they are generated, so a text that fails to decode here
/// yields an empty node rather than an error.
template <const char* Compact>
const SchemaSpec* LazySchema() {
  static const SchemaSpec decoded = [] {
    auto r = DecodeSchema(Compact);
    return r ? std::move(*r) : SchemaSpec{};
  }();
  return &decoded;
}

}  // namespace quarn::runtime
