// JSON Schemas of tool inputs, built from an operation's flags and published body shape.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "mcp/operations.h"

namespace quarn::mcp {

/// Names of the arguments that steer a call rather than fill a flag.
inline constexpr const char* kBodyArgument = "body";
inline constexpr const char* kAllArgument = "all";
inline constexpr const char* kWaitArgument = "wait";
inline constexpr const char* kDryRunArgument = "dry_run";

/// The schema of one flag's value: its JSON type ("[]T" an array of T), enumerated values,
/// its default in that type, format, help as description, and the deprecated mark.
[[nodiscard]] nlohmann::json FlagSchema(const OperationFlag& flag);

/// The catalog's body shape ({"ref", "type", "properties", "required", "items"}) as JSON
/// Schema; an empty schema (any value) when it publishes none.
[[nodiscard]] nlohmann::json BodySchema(const nlohmann::json& shape);

/// An object schema with one property per flag (by flag name), `body` when the operation
/// takes one, `all` when it pages, `wait` when it can be polled, and `dry_run`. A flag's
/// property wins over a steering argument of the same name. No other properties are allowed.
[[nodiscard]] nlohmann::json OperationInputSchema(const Operation& op);

}  // namespace quarn::mcp
