// The request body as resolved from flags: nothing, form fields, or bytes sent unchanged.
#pragma once

#include <variant>

#include "http/body.h"

namespace quarn::request {

/// No body (std::monostate), a form, or bytes.
using RequestBodyValue = std::variant<std::monostate, http::FormValues, http::BodyBytes>;

}  // namespace quarn::request
