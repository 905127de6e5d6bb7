#include "request/request_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "support/result_assert.h"
#include "support/temp_dir.h"

namespace quarn::request {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// A body result as one comparable text: the bytes, or "error: " and the message.
std::string text(const base::Result<std::string>& r) { return r ? *r : "error: " + r.error().Message(); }

TEST(ParseSet, SplitsAtTheFirstEquals) {
  struct Case {
    const char* assignment;
    const char* flag;
    const char* want;  // "key|value" or the error message
  };
  const Case cases[] = {
      {"a=1", "--set", "a|1"},
      {"a=", "--set", "a|"},
      {"a=b=c", "--set", "a|b=c"},
      {"spec.items[0]= x ", "--set", "spec.items[0]| x "},
      {"=1", "--set", R"(invalid --set "=1" (empty key))"},
      {"=", "--set-str", R"(invalid --set-str "=" (empty key))"},
      {"a", "--set", R"(invalid --set "a" (expected key=value))"},
      {"", "--set-str", R"(invalid --set-str "" (expected key=value))"},
      {"say\"hi\"\n", "--set", R"(invalid --set "say\"hi\"\n" (expected key=value))"},
  };
  for (const Case& c : cases) {
    auto r = parseSet(c.assignment, c.flag);
    EXPECT_EQ(r ? r->first + "|" + r->second : r.error().Message(), c.want) << c.assignment;
  }
}

TEST(InferValue, TypesInOrder) {
  struct Case {
    const char* text;
    json::value_t type;
    const char* want;  // compact JSON
  };
  using T = json::value_t;
  const Case cases[] = {
      {"null", T::null, "null"},
      {"true", T::boolean, "true"},
      {"false", T::boolean, "false"},
      {"[]", T::array, "[]"},
      {"007", T::number_integer, "7"},
      {"+5", T::number_integer, "5"},
      {"-42", T::number_integer, "-42"},
      {"9223372036854775807", T::number_integer, "9223372036854775807"},
      {"-9223372036854775808", T::number_integer, "-9223372036854775808"},
      // Integers keep every digit typed, however many.
      {"9223372036854775808", T::number_unsigned, "9223372036854775808"},
      {"99999999999999999999", T::binary, "99999999999999999999"},
      {"-123456789012345678901234567890", T::binary, "-123456789012345678901234567890"},
      {"+000123456789012345678901234567890", T::binary, "123456789012345678901234567890"},
      {"-0000", T::number_integer, "0"},
      {"3.0", T::number_float, "3"},
      {"1.5", T::number_float, "1.5"},
      {"2e3", T::number_float, "2000"},
      {"-.5", T::number_float, "-0.5"},
      {"5.", T::number_float, "5"},
      {"1E-7", T::number_float, "1e-7"},
      {"1e-400", T::number_float, "0"},
      {"1e400", T::string, R"("1e400")"},
      {"-1e400", T::string, R"("-1e400")"},
      {"", T::string, R"("")"},
      {"True", T::string, R"("True")"},
      {"NULL", T::string, R"("NULL")"},
      {"[ ]", T::string, R"("[ ]")"},
      {"{}", T::string, R"("{}")"},
      {"NaN", T::string, R"("NaN")"},
      {"Infinity", T::string, R"("Infinity")"},
      {"inf", T::string, R"("inf")"},
      {"0x10", T::string, R"("0x10")"},
      {"1_000", T::string, R"("1_000")"},
      {" 1", T::string, R"(" 1")"},
      {"1e", T::string, R"("1e")"},
      {".", T::string, R"(".")"},
      {"+-1", T::string, R"("+-1")"},
      {"<a&b>", T::string, R"("\u003ca\u0026b\u003e")"},
  };
  for (const Case& c : cases) {
    const json v = inferValue(c.text);
    EXPECT_EQ(v.type(), c.type) << c.text;
    EXPECT_EQ(base::WriteJsonCompact(v), c.want) << c.text;
  }
}

// A key of `levels` segments: a.a.a...
std::string deepKey(int levels) {
  std::string key = "a";
  for (int i = 1; i < levels; ++i) key += ".a";
  return key;
}

TEST(BuildBodyFromSet, Assignments) {
  struct Case {
    const char* name;
    Strings set;
    Strings set_str;
    const char* want;
  };
  const Case cases[] = {
      {"typed and string values",
       {"spec.replicas=3", "spec.enabled=false"},
       {"spec.name=007"},
       R"({"spec":{"enabled":false,"name":"007","replicas":3}})"},
      {"--set-str wins whatever the order", {"a=y"}, {"a=x"}, R"({"a":"x"})"},
      {"later --set wins", {"a=1", "a=2"}, {}, R"({"a":2})"},
      {"empty value is an empty string", {"a="}, {}, R"({"a":""})"},
      {"empty array", {"tags=[]"}, {}, R"({"tags":[]})"},
      {"null", {"n=null"}, {}, R"({"n":null})"},
      {"big integer keeps its digits", {"big=" + std::string(20, '9')}, {}, R"({"big":99999999999999999999})"},
      {"index far past the end", {"a[9223372036854775807]=1"}, {},
       "error: invalid --set: index 9223372036854775807 of a is more than 10000 past the end of the array"},
      {"--set-str index names its flag", {}, {"a[10001]=x"},
       "error: invalid --set-str: index 10001 of a is more than 10000 past the end of the array"},
      {"key nested too deep", {deepKey(60000) + "=1"}, {},
       "error: invalid --set: the key nests 60000 levels deep (at most 10000)"},
      {"indexed paths", {"items[1].name=b", "items[0].name=a"}, {}, R"({"items":[{"name":"a"},{"name":"b"}]})"},
      {"nothing gives an empty object", {}, {}, "{}"},
      {"empty key", {"=1"}, {}, R"(error: invalid --set "=1" (empty key))"},
      {"no equals sign", {"a"}, {}, R"(error: invalid --set "a" (expected key=value))"},
      {"--set-str named in its own message", {}, {"a"}, R"(error: invalid --set-str "a" (expected key=value))"},
      {"stops at the first error", {"a=1", "b", "="}, {}, R"(error: invalid --set "b" (expected key=value))"},
      {"path conflict", {"a=1", "a.b=2"}, {}, "error: conflicting --set: a is not an object"},
      {"conflict across flags", {"a.b=1"}, {"a.b.c=x"}, "error: conflicting --set: b is not an object"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(buildBodyFromSet(c.set, c.set_str)), c.want) << c.name;
}

TEST(BuildEnvelopeBody, TemplateMerges) {
  struct Case {
    const char* name;
    const char* tmpl;
    const char* merge;
    std::map<std::string, operation::ParamValue> variables;
    Strings set;
    Strings set_str;
    const char* file;  // nullptr: not given
    const char* want;
  };
  const Case cases[] = {
      {"nothing given re-encodes the template",
       R"({ "z": 1, "a": {"q": "<x>"} })",
       "query",
       {},
       {},
       {},
       nullptr,
       R"({"a":{"q":"\u003cx\u003e"},"z":1})"},
      {"--set under the merge path",
       R"({"query":{}})",
       "query",
       {},
       {"limit=5"},
       {},
       nullptr,
       R"({"query":{"limit":5}})"},
      {"empty file is null", R"({"query":{}})", "query", {}, {}, {}, "", R"({"query":null})"},
      {"blank file is null", R"({"query":{}})", "query", {}, {}, {}, " \n\t ", R"({"query":null})"},
      {"file placed at the merge path",
       R"({"kind":"q","query":{"old":1}})",
       "query",
       {},
       {},
       {},
       R"({"filter": "x"})",
       R"({"kind":"q","query":{"filter":"x"}})"},
      {"file, variables, then assignments",
       R"({"q":{}})",
       "q",
       {{"limit", int64_t{10}}, {"name", std::string("v")}},
       {"limit=20"},
       {"name=s"},
       R"({"limit":1,"name":"f"})",
       R"({"q":{"limit":20,"name":"s"}})"},
      {"variables of every type",
       R"({})",
       "",
       {{"s", std::string("x")},
        {"b", true},
        {"i", int64_t{-3}},
        {"f", 0.25},
        {"ls", Strings{"a", "b"}},
        {"lb", std::vector<bool>{true, false}},
        {"li", std::vector<int64_t>{1, 2}},
        {"lf", std::vector<double>{1.5}}},
       {},
       {},
       nullptr,
       R"({"b":true,"f":0.25,"i":-3,"lb":[true,false],"lf":[1.5],"li":[1,2],"ls":["a","b"],"s":"x"})"},
      {"variables without a merge path go to the top",
       R"({"a":{"b":1}})",
       "",
       {{"a", std::string("x")}},
       {},
       {},
       nullptr,
       R"({"a":"x"})"},
      {"nested merge path is created",
       R"({})",
       "spec.query",
       {},
       {"x=1"},
       {},
       nullptr,
       R"({"spec":{"query":{"x":1}}})"},
      {"file without a merge path",
       R"({})",
       "",
       {},
       {},
       {},
       "{}",
       "error: --file is not supported for this command's body template"},
      {"template that is not JSON",
       R"({"a":)",
       "",
       {},
       {},
       {},
       nullptr,
       "error: invalid request body template: parse error at line 1, column 6: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"template that is not an object",
       "[1]",
       "",
       {},
       {},
       {},
       nullptr,
       "error: invalid request body template: expected a JSON object, got array"},
      {"file that is not JSON",
       R"({})",
       "q",
       {},
       {},
       {},
       "{x}",
       "error: invalid --file JSON: parse error at line 1, column 2: syntax error while parsing object key - invalid "
       "literal; last read: '{x'; expected string literal"},
      {"conflict with the template",
       R"({"q":"text"})",
       "q",
       {},
       {"a=1"},
       {},
       nullptr,
       "error: conflicting --set: q is not an object"},
      {"non-finite variable cannot be written",
       R"({})",
       "",
       {{"x", std::numeric_limits<double>::quiet_NaN()}},
       {},
       {},
       nullptr,
       "error: json: unsupported value: NaN"},
      {"infinite variable cannot be written",
       R"({})",
       "",
       {{"x", -std::numeric_limits<double>::infinity()}},
       {},
       {},
       nullptr,
       "error: json: unsupported value: -Inf"},
  };
  for (const Case& c : cases) {
    const std::string file = c.file == nullptr ? "" : c.file;
    EXPECT_EQ(text(buildEnvelopeBody(c.tmpl, c.merge, c.variables, c.set, c.set_str, file, c.file != nullptr)), c.want)
        << c.name;
  }
}

TEST(BuildEnvelopeBody, IntegerDigitsSurviveTemplateAndFile) {
  const char* tmpl = R"({"limit": 9007199254740993, "ratio": 0.10, "q": {}})";
  const char* file = R"({"id": 12345678901234567890, "min": -9223372036854775808, "x": 1e2, "y": 1.0,)"
                     R"( "wide": 123456789012345678901234567890})";
  EXPECT_EQ(text(buildEnvelopeBody(tmpl, "q", {}, Strings{"n=-99999999999999999999"}, {}, file, true)),
            R"({"limit":9007199254740993,"q":{"id":12345678901234567890,"min":-9223372036854775808,)"
            R"("n":-99999999999999999999,"wide":123456789012345678901234567890,"x":100,"y":1},"ratio":0.1})");
}

TEST(SupportsJSONBodyBuilder, MediaTypes) {
  for (const char* t : {"", "  ", "application/json", "Application/JSON", " application/json; charset=utf-8",
                        "application/vnd.api+json", "application/merge-patch+json ; x=1", ";charset=utf-8"}) {
    EXPECT_TRUE(supportsJSONBodyBuilder(t)) << t;
  }
  for (const char* t : {"application/x-www-form-urlencoded", "text/plain", "application/jsonl", "multipart/form-data",
                        "application/json-patch", "+json-not"}) {
    EXPECT_FALSE(supportsJSONBodyBuilder(t)) << t;
  }
}

TEST(ResolveOperationBody, FirstRuleThatApplies) {
  auto withBody = [](std::string media, bool required, std::string tmpl = "", std::string merge = "") {
    operation::CommandSpec spec;
    spec.request_body = operation::RequestBody{required, std::move(media), nullptr, std::move(tmpl), std::move(merge)};
    return spec;
  };
  const operation::CommandSpec none;
  const operation::CommandSpec json_optional = withBody("application/json", false);
  const operation::CommandSpec json_required = withBody("application/json; charset=utf-8", true);
  const operation::CommandSpec form_required = withBody("application/x-www-form-urlencoded", true);
  const operation::CommandSpec form_optional = withBody("application/x-www-form-urlencoded", false);
  const operation::CommandSpec templated = withBody("application/json", false, R"({"query":{}})", "query");

  struct Case {
    const char* name;
    const operation::CommandSpec& spec;
    BodySources in;
    RequestBodyValue want;
    const char* error = nullptr;
  };
  const Case cases[] = {
      {"form fields win over everything",
       templated,
       {"{}", true, {"a=1"}, {}, {{"f", {"v"}}}, {{"x", int64_t{1}}}},
       http::FormValues{{"f", {"v"}}}},
      {"no request body: nothing", none, {"{}", true, {"a=1"}, {}, {}, {}}, std::monostate{}},
      {"template", templated, {"", false, {"limit=5"}, {}, {}, {}}, http::BodyBytes{R"({"query":{"limit":5}})"}},
      {"template always sends a body", templated, {}, http::BodyBytes{R"({"query":{}})"}},
      {"template with an empty file", templated, {"", true, {}, {}, {}, {}}, http::BodyBytes{R"({"query":null})"}},
      {"assignments beat the file", json_optional, {R"({"b":2})", true, {"a=1"}, {}, {}, {}}, http::BodyBytes{R"({"a":1})"}},
      {"--set-str alone builds the body", json_required, {"", false, {}, {"a=1"}, {}, {}}, http::BodyBytes{R"({"a":"1"})"}},
      {"assignments on a form body",
       form_optional,
       {"", false, {"a=1"}, {}, {}, {}},
       std::monostate{},
       "request body media type application/x-www-form-urlencoded requires --file; --set and --set-str only "
       "support JSON request bodies"},
      {"file bytes unchanged, not validated",
       json_required,
       {"not json\n", true, {}, {}, {}, {}},
       http::BodyBytes{"not json\n"}},
      {"empty file is still a body", json_required, {"", true, {}, {}, {}, {}}, http::BodyBytes{""}},
      {"required JSON body missing",
       json_required,
       {},
       std::monostate{},
       "request body required: pass --file, --set, or --set-str"},
      {"required form body missing",
       form_required,
       {},
       std::monostate{},
       "request body media type application/x-www-form-urlencoded requires --file"},
      {"optional body missing", json_optional, {}, std::monostate{}},
      {"builder errors are returned",
       json_optional,
       {"", false, {"=x"}, {}, {}, {}},
       std::monostate{},
       R"(invalid --set "=x" (empty key))"},
  };
  for (const Case& c : cases) {
    auto got = resolveOperationBody(c.in, c.spec);
    if (c.error != nullptr) {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error().Message(), c.error) << c.name;
    } else {
      ASSERT_OK(got) << c.name;
      EXPECT_EQ(*got, c.want) << c.name;
    }
  }
}

TEST(ReadBody, StdinAndFiles) {
  std::istringstream in(std::string("{\"a\":1}\n\0tail", 13));
  auto from_stdin = ReadBody("-", in);
  ASSERT_TRUE(from_stdin.has_value());
  EXPECT_EQ(*from_stdin, std::string("{\"a\":1}\n\0tail", 13));

  testing::TempDir dir;
  const std::string path = dir.Join("body.json");
  testing::WriteFile(path, "{\"b\":2}");
  std::istringstream unused("ignored");
  auto from_file = ReadBody(path, unused);
  ASSERT_TRUE(from_file.has_value());
  EXPECT_EQ(*from_file, "{\"b\":2}");

  // "./-" is a file named "-", not the input stream.
  testing::WriteFile(dir.Join("-"), "dash");
  auto dash = ReadBody(dir.Join("-"), unused);
  ASSERT_TRUE(dash.has_value());
  EXPECT_EQ(*dash, "dash");

  auto missing = ReadBody(dir.Join("missing.json"), unused);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().Message(), "open " + dir.Join("missing.json") + ": no such file or directory");

  auto directory = ReadBody(dir.Path(), unused);
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().Message(), "read " + dir.Path() + ": is a directory");
}

// A stream whose source fails after some bytes, as a broken pipe or device would.
class FailingBuf : public std::streambuf {
 protected:
  int_type underflow() override {
    if (served_) throw std::ios_base::failure("device error");
    served_ = true;
    setg(data_, data_, data_ + 2);
    return traits_type::to_int_type(data_[0]);
  }

 private:
  char data_[2] = {'{', '}'};
  bool served_ = false;
};

TEST(ReadBody, StdinReadError) {
  FailingBuf buf;
  std::istream in(&buf);
  auto r = ReadBody("-", in);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Message(), "read stdin: input error");
}

}  // namespace
}  // namespace quarn::request
