#include "operation/paging_strategy.h"

#include <gtest/gtest.h>

namespace quarn::operation {
namespace {

TEST(PagingStrategy, TheFourNamesAndNoOther) {
  EXPECT_EQ(ParsePagingStrategy("offset"), PagingStrategy::kOffset);
  EXPECT_EQ(ParsePagingStrategy("page"), PagingStrategy::kPage);
  EXPECT_EQ(ParsePagingStrategy("cursor"), PagingStrategy::kCursor);
  EXPECT_EQ(ParsePagingStrategy("body-cursor"), PagingStrategy::kBodyCursor);
  for (const char* name : {"", "link-header", "Cursor", "body_cursor"}) {
    EXPECT_EQ(ParsePagingStrategy(name), PagingStrategy::kUnknown) << name;
  }
}

}  // namespace
}  // namespace quarn::operation
