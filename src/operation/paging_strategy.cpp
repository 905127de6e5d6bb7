#include "operation/paging_strategy.h"

#include <utility>

namespace quarn::operation {

PagingStrategy ParsePagingStrategy(std::string_view name) {
  static constexpr std::pair<std::string_view, PagingStrategy> kNames[] = {
      {"offset", PagingStrategy::kOffset},
      {"page", PagingStrategy::kPage},
      {"cursor", PagingStrategy::kCursor},
      {"body-cursor", PagingStrategy::kBodyCursor},
  };
  for (const auto& [text, strategy] : kNames) {
    if (text == name) return strategy;
  }
  return PagingStrategy::kUnknown;
}

}  // namespace quarn::operation
