// A small operation record for the schema and command-line tests.
#pragma once

#include "base/json.h"
#include "mcp/operations.h"

namespace quarn::mcp::testing {

/// PUT /api/v1/things/{id}: a path flag, typed query flags, a list, an enumeration, a
/// default, and a required object body; paged.
inline Operation ThingOperation() {
  Operation op;
  op.path = {"things", "update-thing"};
  op.summary = "Update a thing";
  op.method = "PUT";
  op.path_template = "/api/v1/things/{id}";
  op.flags = {
      {.flag = "id", .location = "path", .type = "string", .required = true, .help = "thing id"},
      {.flag = "dry", .location = "query", .type = "bool"},
      {.flag = "limit", .location = "query", .type = "int64", .default_ = "20"},
      {.flag = "ratio", .location = "query", .type = "float64"},
      {.flag = "tags", .location = "query", .type = "[]string"},
      {.flag = "sizes", .location = "query", .type = "[]int64"},
      {.flag = "order", .location = "query", .type = "string", .enum_ = {"asc", "desc"}},
      {.flag = "note", .location = "variable", .type = "string", .required = true},
  };
  op.body =
      OperationBody{.required = true,
                    .schema = *base::ParseJson(
                        R"({"ref":"#/components/schemas/Thing","type":"object","properties":{"name":{"type":"string"},)"
                        R"("parts":{"type":"array","items":{"type":"integer"}}},"required":["name"]})")};
  op.paged = true;
  return op;
}

}  // namespace quarn::mcp::testing
