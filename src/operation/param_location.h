// Where an operation parameter goes in the request, and the names the API document gives it.
#pragma once

#include <string_view>

namespace quarn::operation {

enum class ParamLocation { kQuery, kPath, kHeader, kFormData, kVariable };

/// The location named "path", "query", "header", "formData" or "variable". Any other name
/// reads as kQuery: the query string is where such a parameter has always been sent.
ParamLocation ParseParamLocation(std::string_view name);

/// The document's name of `location` ("formData" for kFormData).
std::string_view ParamLocationName(ParamLocation location);

}  // namespace quarn::operation
