#include "base/number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quarn::base {
namespace {

TEST(ParseDecimalInt64Test, AWholeDecimalWithAnOptionalPlus) {
  EXPECT_EQ(ParseDecimalInt64("+42").value(), 42);
  EXPECT_EQ(ParseDecimalInt64("-9223372036854775808").value(), INT64_MIN);
  for (const char* text : {"", "+", "++1", " 1", "1 ", "0x1", "1.5"}) {
    EXPECT_EQ(ParseDecimalInt64(text).error(), std::errc::invalid_argument) << text;
  }
  EXPECT_EQ(ParseDecimalInt64("9223372036854775808").error(), std::errc::result_out_of_range);
}

TEST(ParseDecimalSizeTest, DigitsOnly) {
  EXPECT_EQ(ParseDecimalSize("1024").value(), 1024U);
  for (const char* text : {"", "+1", "-1", "1k"}) {
    EXPECT_EQ(ParseDecimalSize(text).error(), std::errc::invalid_argument) << text;
  }
  EXPECT_EQ(ParseDecimalSize("99999999999999999999999").error(), std::errc::result_out_of_range);
}

}  // namespace
}  // namespace quarn::base
