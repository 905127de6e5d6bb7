#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "config/manifest.h"

namespace quarn::runtime {
namespace {

using base::Error;

class ErrorsTest : public ::testing::Test {};

TEST_F(ErrorsTest, ClassificationFindsCausesThroughWrapping) {
  struct Case {
    Error err;
    std::string code;
    int exit;
  };
  const Error http = Error::Make<http::HTTPError>("GET", "https://h/x", 500, "boom");
  const Case cases[] = {
      {Error::New("plain"), "general", 1},
      {Error::Prefix("outer", Error::Prefix("inner", http)), "api_error", 3},
      {Error::Prefix("load", NewNotAuthenticatedError("telvio")), "not_authenticated", 4},
      {Error::Prefix("wrap", Error::Make<QuarnError>("custom", "custom text", 9, std::nullopt)), "custom", 9},
  };
  for (const Case& c : cases) {
    auto q = ClassifyError(c.err);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Code(), c.code);
    EXPECT_EQ(q->ExitCode(), c.exit);
  }
  EXPECT_FALSE(ClassifyError(std::nullopt));
  auto wrapped = ClassifyError(Error::Prefix("outer", http));
  EXPECT_EQ(wrapped->Message(), "outer: GET https://h/x: HTTP 500: boom");
  EXPECT_EQ(ClassifyError(Error::Prefix("wrap", Error::Make<QuarnError>("c", "custom text", 9, std::nullopt)))->Message(),
            "custom text");
}

TEST_F(ErrorsTest, NotAuthenticatedText) {
  EXPECT_EQ(NewNotAuthenticatedError("telvio").Message(),
            "not logged in to any telvio host; run `telvio auth login` to authenticate: not authenticated");
  EXPECT_TRUE(NewNotAuthenticatedError("telvio").Is(ErrNotAuthenticated()));
  EXPECT_FALSE(Error::New("not authenticated").Is(ErrNotAuthenticated()));
}

TEST_F(ErrorsTest, HTTPErrorTextCutsBodyAt200Bytes) {
  auto text = [](std::string body) { return http::HTTPError("POST", "https://h/p?q=1", 502, std::move(body)).Message(); };
  EXPECT_EQ(text(std::string(300, 'a')), "POST https://h/p?q=1: HTTP 502: " + std::string(200, 'a') + "…");
  EXPECT_EQ(text(std::string(200, 'b')), "POST https://h/p?q=1: HTTP 502: " + std::string(200, 'b'));
  EXPECT_EQ(text("   \n"), "POST https://h/p?q=1: HTTP 502: ");
  EXPECT_EQ(text(""), "POST https://h/p?q=1: HTTP 502: ");
  EXPECT_EQ(text("  {\"error\":\"x\"}\n"), "POST https://h/p?q=1: HTTP 502: {\"error\":\"x\"}");
}

TEST_F(ErrorsTest, FormatErrorPlainAndEnvelope) {
  const Error http = Error::Make<http::HTTPError>("GET", "https://h/a<b>&c", 404, "");
  std::ostringstream plain, json, none;
  EXPECT_EQ(FormatError(http, "yaml", plain), 3);
  EXPECT_EQ(plain.str(), "Error: GET https://h/a<b>&c: HTTP 404: \n");
  EXPECT_EQ(FormatError(http, "json", json), 3);
  EXPECT_EQ(json.str(),
            "{\n  \"error\": {\n    \"code\": \"api_error\",\n"
            "    \"message\": \"GET https://h/a\\u003cb\\u003e\\u0026c: HTTP 404: \"\n  }\n}\n");
  EXPECT_EQ(FormatError(std::nullopt, "json", none), 0);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace quarn::runtime
