// Request bodies the HTTP layer sends as they are: form fields and bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quarn::http {

/// Form field name -> its values, sent form-encoded.
using FormValues = std::map<std::string, std::vector<std::string>>;

/// Bytes sent as they are: JSON built from a template or assignments, or the body file.
struct BodyBytes {
  std::string bytes;

  friend bool operator==(const BodyBytes&, const BodyBytes&) = default;
};

}  // namespace quarn::http
