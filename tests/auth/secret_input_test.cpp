// The credential readers on piped input.
#include "auth/secret_input.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarn::auth {
namespace {

using base::Input;

TEST(SecretInput, PipedInputReadsALineWithoutPrompt) {
  std::istringstream s("  tok-1  \nnext\n");
  std::ostringstream err;
  Input in = Input::ForStream(s);
  EXPECT_EQ(readToken(in, err, false).value(), "tok-1");
  EXPECT_EQ(readSecret(in, err, "API key", false).value(), "next");
  EXPECT_EQ(err.str(), "");
}

TEST(SecretInput, ReadAllTakesTheWholeInputTrimmed) {
  std::istringstream s("\n  key with\nlines \n\n");
  std::ostringstream err;
  Input in = Input::ForStream(s);
  EXPECT_EQ(readSecret(in, err, "API key", true).value(), "key with\nlines");
  EXPECT_EQ(err.str(), "");
}

TEST(SecretInput, TrimmedLine) {
  std::istringstream s(" \t name \r\n");
  Input in = Input::ForStream(s);
  EXPECT_EQ(readTrimmedLine(in).value(), "name");
  EXPECT_EQ(readTrimmedLine(in).value(), "");
}

}  // namespace
}  // namespace quarn::auth
