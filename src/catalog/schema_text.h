// Request-body shapes as compact JSON text: the form generated tables store and the catalog
// publishes, so a table decodes a shape only when a body is built from it.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "operation/command_spec.h"

namespace quarn::catalog {

/// `schema` as compact JSON text: an object with the members "ref", "type", "properties" (by
/// name), "required" and "items", in that order, each left out when empty.
[[nodiscard]] std::string EncodeSchema(const operation::SchemaSpec& schema);

/// Reads the text written by EncodeSchema. Fails with "decode schema: ..." when the text is
/// not JSON or a member has the wrong type; unknown members are ignored.
[[nodiscard]] base::Result<operation::SchemaSpec> DecodeSchema(std::string_view compact);

/// The decoded shape of one generated body, built on the first call and kept for the process.
/// Generated texts are checked when they are generated, so a text that fails to decode here
/// yields an empty node rather than an error.
template <const char* Compact>
const operation::SchemaSpec* LazySchema() {
  static const operation::SchemaSpec decoded = [] {
    auto r = DecodeSchema(Compact);
    return r ? std::move(*r) : operation::SchemaSpec{};
  }();
  return &decoded;
}

}  // namespace quarn::catalog
