// ASSERT_OK/EXPECT_OK: a Result or Status holds a value; otherwise the failure shows its error.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quarn::testing {

/// The predicate formatter behind ASSERT_OK/EXPECT_OK, for anything with has_value() and
/// error().Message().
template <typename R>
::testing::AssertionResult HoldsValue(const char* expression, const R& result) {
  if (result.has_value()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << expression << " holds an error: " << result.error().Message();
}

/// The error's message, or "" when `result` holds a value: for comparing expected failures.
template <typename R>
std::string ErrorText(const R& result) {
  return result.has_value() ? "" : result.error().Message();
}

}  // namespace quarn::testing

// Both accept a streamed context message, as ASSERT_TRUE does.
#define ASSERT_OK(result) ASSERT_PRED_FORMAT1(::quarn::testing::HoldsValue, result)
#define EXPECT_OK(result) EXPECT_PRED_FORMAT1(::quarn::testing::HoldsValue, result)
