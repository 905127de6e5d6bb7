// Typed members of a decoded JSON answer: absent or null reads as empty, a wrong type fails.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "base/error.h"

namespace quarn::auth {

/// Fails with "expected an object, got <type>" unless `doc` is an object or null.
base::Status expectObject(const nlohmann::json& doc);
/// Member `key` into `out`; fails with "<key>: expected a string, got <type>".
base::Status readString(const nlohmann::json& obj, const char* key, std::string& out);
/// Member `key` into `out`; fails with "<key>: expected an integer, got <value>".
base::Status readInt64(const nlohmann::json& obj, const char* key, int64_t& out);
/// Member `key`, an object of strings, into `out`.
base::Status readStringMap(const nlohmann::json& obj, const char* key,
                           std::optional<std::map<std::string, std::string>>& out);

}  // namespace quarn::auth
