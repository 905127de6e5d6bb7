// How a list operation names its next page: the strategies of the x-pagination extension.
#pragma once

#include <string_view>

namespace quarn::operation {

enum class PagingStrategy { kUnknown, kOffset, kPage, kCursor, kBodyCursor };

/// The strategy named "offset", "page", "cursor" or "body-cursor"; kUnknown for any other
/// name, with which the first page stands alone.
PagingStrategy ParsePagingStrategy(std::string_view name);

}  // namespace quarn::operation
