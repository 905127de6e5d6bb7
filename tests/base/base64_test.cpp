#include "base/base64.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace quarn::base {
namespace {

TEST(EncodeBase64Test, StandardAlphabetPaddedToFourCharacters) {
  constexpr std::pair<std::string_view, std::string_view> kCases[] = {{"", ""},
                                                                      {"f", "Zg=="},
                                                                      {"fo", "Zm8="},
                                                                      {"foo", "Zm9v"},
                                                                      {"user:pass", "dXNlcjpwYXNz"},
                                                                      {"\xff\xfe\xfd", "//79"}};
  for (const auto& [in, out] : kCases) EXPECT_EQ(EncodeBase64(in), out) << in;
}

}  // namespace
}  // namespace quarn::base
