// Where an operation parameter goes in the request, and the names the API document gives it.
#pragma once

#include <string_view>

namespace quarn::operation {

enum class ParamLocation { kQuery, kPath, kHeader, kFormData, kVariable, kCookie };

/// The location named "path", "query", "header", "formData", "variable" or "cookie". Any
/// other name reads as kQuery. A cookie parameter keeps its name in the catalog and help but
/// is sent in the query string, as it has always been.
ParamLocation ParseParamLocation(std::string_view name);

/// The document's name of `location` ("formData" for kFormData).
std::string_view ParamLocationName(ParamLocation location);

}  // namespace quarn::operation
