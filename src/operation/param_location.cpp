#include "operation/param_location.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace quarn::operation {
namespace {

// In the enum's order, so that a location indexes its own name.
constexpr std::pair<ParamLocation, std::string_view> kNames[] = {
    {ParamLocation::kQuery, "query"},       {ParamLocation::kPath, "path"},         {ParamLocation::kHeader, "header"},
    {ParamLocation::kFormData, "formData"}, {ParamLocation::kVariable, "variable"}, {ParamLocation::kCookie, "cookie"},
};

constexpr bool inEnumOrder() {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (static_cast<size_t>(kNames[i].first) != i) return false;
  }
  return true;
}
static_assert(inEnumOrder());

}  // namespace

ParamLocation ParseParamLocation(std::string_view name) {
  for (const auto& [location, text] : kNames) {
    if (text == name) return location;
  }
  return ParamLocation::kQuery;
}

std::string_view ParamLocationName(ParamLocation location) { return kNames[static_cast<size_t>(location)].second; }

}  // namespace quarn::operation
