// The request body as resolved from flags: nothing, form fields, or bytes sent unchanged.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quarn::runtime {

/// Form field name -> its values, sent form-encoded.
using FormValues = std::map<std::string, std::vector<std::string>>;

/// Bytes sent as they are: JSON built from a template or assignments, or the body file.
struct BodyBytes {
  std::string bytes;

  friend bool operator==(const BodyBytes&, const BodyBytes&) = default;
};

/// No body (std::monostate), a form, or bytes.
using RequestBodyValue = std::variant<std::monostate, FormValues, BodyBytes>;

}  // namespace quarn::runtime
