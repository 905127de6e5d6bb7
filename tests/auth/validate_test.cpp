// Reading the validation answer (pluck, pluckString, nonEmpty) and the validation request itself.
#include "auth/validate.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/errors.h"
#include "support/result_assert.h"
#include "support/test_server.h"

namespace quarn::auth {
namespace {

using nlohmann::json;

json literal(std::string_view text) {
  auto doc = decodeLiteralJson(text);
  EXPECT_OK(doc);
  return doc.value_or(json());
}

TEST(Pluck, WalksObjectsAndArraysByDotPath) {
  const json doc = literal(R"({
    "status": "ok", "n": 12.50, "big": 123456789012345678901234567890, "neg": -7, "exp": 1E3,
    "t": true, "f": false, "nil": null, "empty": "", "blank": "  ",
    "user": {"name": "ada", "tags": ["x", {"id": 5}]}, "": {"": "hidden"}, "a.b": 1
  })");
  struct Case {
    const char* path;
    bool found;
    const char* text;
  };
  const Case cases[] = {
      {"status", true, "ok"},
      {"n", true, "12.50"},
      {"big", true, "123456789012345678901234567890"},
      {"neg", true, "-7"},
      {"exp", true, "1E3"},
      {"t", true, "true"},
      {"f", true, "false"},
      {"nil", true, ""},
      {"user", true, ""},
      {"user.name", true, "ada"},
      {"user.tags", true, ""},
      {"user.tags.0", true, "x"},
      {"user.tags.+0", true, "x"},
      {"user.tags.1.id", true, "5"},
      {"user.tags.2", false, ""},
      {"user.tags.-1", false, ""},
      {"user.tags.x", false, ""},
      {"user.tags.", false, ""},
      {"status.length", false, ""},
      {"missing", false, ""},
      {"", false, ""},
      {".", false, ""},  // empty segments never match, not even a member named ""
      {"..", false, ""},
      {"a.b", false, ""},
      {"User.name", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pluck(doc, c.path) != nullptr, c.found);
    EXPECT_EQ(pluckString(doc, c.path), c.text);
  }
}

TEST(Pluck, PlainNumbersToo) {
  const json doc = json::parse(R"({"i": 42, "u": 18446744073709551615, "b": false})");
  EXPECT_EQ(pluckString(doc, "i"), "42");
  EXPECT_EQ(pluckString(doc, "u"), "18446744073709551615");
  EXPECT_EQ(pluckString(doc, "b"), "false");
}

TEST(NonEmpty, Table) {
  struct Case {
    const char* value;
    bool want;
  };
  const Case cases[] = {
      {"null", false}, {R"("")", false}, {R"(" \t\n")", false}, {"[]", false},
      {"{}", false},   {R"("x")", true}, {"0", true},           {"0.0", true},
      {"false", true}, {"true", true},   {"[null]", true},      {R"({"a":null})", true},
  };
  for (const Case& c : cases) EXPECT_EQ(nonEmpty(literal(c.value)), c.want) << c.value;
}

TEST(DecodeLiteralJson, TrailingDataAndErrors) {
  EXPECT_TRUE(decodeLiteralJson(" {\"a\":1} \n"));
  auto trailing = decodeLiteralJson(R"({"a":1} {"b":2})");
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error().Message(), "unexpected trailing data");
  auto broken = decodeLiteralJson(R"({"a":)");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Message().starts_with("parse error at line 1, column 6")) << broken.error().Message();
  EXPECT_EQ(pluckString(literal("{\"s\":\"\xff\"}"), "s"), "\xEF\xBF\xBD");
}

class Validate : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Get("/check", [this](const httplib::Request& req, httplib::Response& res) {
      auth_header_ = req.get_header_value("Authorization");
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    server_.Routes().Post("/check", [this](const httplib::Request&, httplib::Response& res) {
      post_seen_ = true;
      res.set_content(body_, "application/json");
    });
    server_.Start();
    validate_.path = "/check";
  }
  base::Result<std::string> run() {
    return validateWithAuth(http::Context::Background(), server_.URL(), std::make_shared<http::BearerAuth>("tok"),
                            validate_, {});
  }

  testing::TestServer server_;
  config::AuthValidate validate_;
  std::string body_;
  int status_ = 200;
  std::string auth_header_;
  bool post_seen_ = false;
};

TEST_F(Validate, NoBlockSendsNothing) {
  auto user = validateWithAuth(http::Context::Background(), server_.URL(), nullptr, std::nullopt, {});
  ASSERT_TRUE(user);
  EXPECT_EQ(*user, "");
  EXPECT_EQ(server_.RequestCount(), 0u);
}

TEST_F(Validate, UserFromTheDisplayFields) {
  struct Case {
    const char* body;
    const char* username_field;
    std::vector<std::string> fallback_fields;
    const char* want;
  };
  const Case cases[] = {
      {R"({"status":"ok"})", "status", {"status"}, "ok"},
      {R"({"login":"","email":"a@x"})", "login", {"email"}, "a@x"},
      {R"({"id":1.50})", "id", {}, "1.50"},
      {R"([{"status":"in array"}])", "status", {"status"}, ""},
      {R"(not json at all)", "", {}, ""},  // no field configured: not parsed
      {"  \n", "status", {}, ""},
      // The caller's own record: email, else display name, else id.
      {R"({"data":{"email":"ana@example.com","displayName":"Ana","id":"u-1"}})", "data.email",
       {"data.displayName", "data.id"}, "ana@example.com"},
      {R"({"data":{"email":"","displayName":"Ana","id":"u-1"}})", "data.email", {"data.displayName", "data.id"}, "Ana"},
      {R"({"data":{"id":"u-1"}})", "data.email", {"data.displayName", "data.id"}, "u-1"},
      {R"({"data":{}})", "data.email", {"data.displayName", "data.id"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    body_ = c.body;
    validate_.display = {c.username_field, c.fallback_fields};
    auto user = run();
    ASSERT_OK(user);
    EXPECT_EQ(*user, c.want);
  }
  EXPECT_EQ(auth_header_, "Bearer tok");
  EXPECT_FALSE(post_seen_);
}

TEST_F(Validate, MethodFromTheManifest) {
  validate_.method = "POST";
  body_ = "{}";
  ASSERT_TRUE(run());
  EXPECT_TRUE(post_seen_);
}

TEST_F(Validate, Assertions) {
  struct Case {
    const char* body;
    const char* field;
    bool non_empty;
    const char* want_error;  // "" for success
  };
  const Case cases[] = {
      {R"({"id":0})", "id", true, ""},
      {R"({"ok":false})", "ok", true, ""},
      {R"({"id":""})", "id", false, ""},
      {R"({"id":""})", "id", true, R"(validation assertion failed: field "id" is empty)"},
      {R"({"id":[]})", "id", true, R"(validation assertion failed: field "id" is empty)"},
      {R"({"id":{}})", "id", true, R"(validation assertion failed: field "id" is empty)"},
      {R"({"id":null})", "id", true, R"(validation assertion failed: field "id" is empty)"},
      {R"({"other":1})", "data.id", false, R"(validation assertion failed: field "data.id" is missing)"},
      {"", "", true, "validation assertion failed: response body is empty"},
      {" ", "id", false, "validation assertion failed: response body is empty"},
      {R"({"id":1} x)", "id", false, "decode response: unexpected trailing data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    body_ = c.body;
    validate_.assert_ = config::AuthValidateAssert{c.field, c.non_empty};
    auto user = run();
    if (std::string(c.want_error).empty()) {
      EXPECT_OK(user);
    } else {
      ASSERT_FALSE(user);
      EXPECT_EQ(user.error().Message(), c.want_error);
    }
  }
}

TEST_F(Validate, DecodeErrorsArePrefixed) {
  body_ = R"({"status":)";
  validate_.display.username_field = "status";
  auto user = run();
  ASSERT_FALSE(user);
  EXPECT_TRUE(user.error().Message().starts_with("decode response: parse error")) << user.error().Message();
}

TEST_F(Validate, HTTPFailureIsReturnedUnchanged) {
  status_ = 401;
  body_ = R"({"message":"bad token"})";
  auto user = run();
  ASSERT_FALSE(user);
  const auto* http = user.error().As<http::HTTPError>();
  ASSERT_NE(http, nullptr);
  EXPECT_EQ(http->Status(), 401);
  EXPECT_EQ(user.error().Message(), "GET " + server_.URL() + "/check: HTTP 401: {\"message\":\"bad token\"}");
}

}  // namespace
}  // namespace quarn::auth
