// The catalog's JSON form: record members in declaration order, empty members left out, read
// and written through one table of members per record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/writer.h"
#include "catalog/catalog.h"

namespace quarn::catalog {

/// One entry; an empty path is written as null.
void WriteCatalogCommandJson(base::JsonWriter& w, const CatalogCommand& entry);

/// The entry as JSON text, without a final line feed.
[[nodiscard]] std::string CatalogCommandJson(const CatalogCommand& entry, base::JsonLayout layout);
/// The output hints as compact JSON, each member left out when empty or absent.
[[nodiscard]] std::string CatalogOutputJson(const CatalogOutput& output);
/// The catalog as JSON text, without a final line feed.
[[nodiscard]] std::string CatalogJson(const Catalog& catalog, base::JsonLayout layout);

/// Reads an entry written by CatalogCommandJson. Unknown keys are ignored and null reads as
/// absent; anything that is not JSON, or a member of the wrong type, gives nothing.
[[nodiscard]] std::optional<CatalogCommand> CatalogCommandFromJson(std::string_view text);

}  // namespace quarn::catalog
