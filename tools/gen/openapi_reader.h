// Reads the platform's OpenAPI 3 document into operation records.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "operation/command_spec.h"

namespace telvio::gen {

/// One operation of the document as the generated table will hold it. The record's request
/// body carries no schema function; its shape is kept beside it for the emitter.
struct Operation {
  quarn::operation::CommandSpec spec;
  std::optional<quarn::operation::SchemaSpec> body_schema;
};

struct ApiDocument {
  /// Host (and port) of the first server entry, without scheme or trailing "/".
  std::string default_hostname;
  /// Ascending by group, then by command name.
  std::vector<Operation> operations;
};

/// Name of the operation extension that marks a paged operation; its members are "strategy"
/// ("offset", "page", "cursor", "body-cursor"), "tokenParam", "tokenField", "limitParam" and
/// "listPath". A cursor operation without "tokenField" takes the string member beside its
/// list named nextCursor (or next_cursor), and without "tokenParam" its query parameter
/// "cursor" when it has one.
inline constexpr const char* kPaginationExtension = "x-pagination";

/// Name of the operation extension that says where the answer holds its list of items, for
/// answers the envelope rule (FindList) cannot read; an empty value says there is none.
/// x-pagination's "listPath" takes its place on paged operations.
inline constexpr const char* kListPathExtension = "x-list-path";

/// Builds the records from a parsed document. Fails on an operation without an id or a tag,
/// on two operations with the same command name in one group, and on unresolvable or
/// self-referring references.
[[nodiscard]] quarn::base::Result<ApiDocument> ReadOpenAPI(const YAML::Node& root);

/// Parses the file at `path` and reads it as ReadOpenAPI does.
[[nodiscard]] quarn::base::Result<ApiDocument> ReadOpenAPIFile(const std::string& path);

}  // namespace telvio::gen
