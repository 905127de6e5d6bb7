// Request bodies: form fields and bytes the HTTP layer sends as they are, and the payload that
// is one of them or a JSON value.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quarn::http {

/// Form field name -> its values, sent form-encoded.
using FormValues = std::map<std::string, std::vector<std::string>>;

/// Bytes sent as they are: JSON built from a template or assignments, or the body file.
struct BodyBytes {
  std::string bytes;

  friend bool operator==(const BodyBytes&, const BodyBytes&) = default;
};

/// No body, raw bytes (sent as they are, with Content-Type application/json), a form (sent
/// as application/x-www-form-urlencoded with keys in byte order), or a JSON value (sent
/// compact, as application/json).
using RequestPayload = std::variant<std::monostate, BodyBytes, FormValues, nlohmann::json, nlohmann::ordered_json>;

}  // namespace quarn::http
