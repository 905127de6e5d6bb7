#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/result_assert.h"

namespace quarn::base {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(ParseJsonTest, AcceptsOneDocumentWithSurroundingWhiteSpace) {
  auto v = ParseJson(" \n\t{\"b\": [1, 2.5, \"x\", null, true]}\r\n ");
  ASSERT_OK(v);
  EXPECT_EQ(*v, json::parse(R"({"b":[1,2.5,"x",null,true]})"));
}

TEST(ParseJsonTest, IntegersKeepTheirDigits) {
  const std::string past_doubles = "1" + std::string(400, '0');
  const std::pair<std::string, std::string> cases[] = {
      {"12345678901234567890", "12345678901234567890"},
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"[0, -0, 7]", "[0,0,7]"},
      // Past 64 bits, and past the range of doubles.
      {"18446744073709551616", "18446744073709551616"},
      {"-9223372036854775809", "-9223372036854775809"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"[" + past_doubles + ", -" + past_doubles + "]", "[" + past_doubles + ",-" + past_doubles + "]"},
      {R"({"b": 123456789012345678901234567890, "a": [1.5, 99999999999999999999, 2.5, "1e400"]})",
       R"({"a":[1.5,99999999999999999999,2.5,"1e400"],"b":123456789012345678901234567890})"},
      // Not integer literals: read as doubles.
      {"1.0", "1"},
      {"1e2", "100"},
      {"-0.0", "0"},
      {"123456789012345678901234.0", "1.2345678901234569e+23"},
  };
  for (const auto& [in, want] : cases) {
    auto v = ParseJson(in);
    ASSERT_OK(v) << in;
    EXPECT_EQ(WriteJsonCompact(*v), want) << in;
  }
  auto ordered = ParseOrderedJson(R"({"b": -123456789012345678901234567890, "a": 1})");
  ASSERT_TRUE(ordered.has_value());
  EXPECT_EQ(WriteJsonCompact(*ordered), R"({"b":-123456789012345678901234567890,"a":1})");
  EXPECT_TRUE(ParseJson("1.0")->is_number_float());
  EXPECT_TRUE(ParseJson("12345678901234567890")->is_number_unsigned());
  EXPECT_EQ(IntegerLiteral(*ParseJson("-123456789012345678901234567890")), "-123456789012345678901234567890");
  EXPECT_EQ(IntegerLiteral(*ParseJson("12345678901234567890")), std::nullopt);
  EXPECT_EQ(IntegerLiteral(json::binary({'1', '2'})), std::nullopt);  // no subtype: not a literal
}

TEST(ParseJsonTest, ErrorsPointAtTheSamePlaceBesideWideIntegers) {
  // Wide integers are handed to the library in another form of the same length.
  auto v = ParseJson("[123456789012345678901234567890, x]");
  ASSERT_FALSE(v.has_value());
  EXPECT_TRUE(v.error().Message().starts_with("parse error at line 1, column 34: ")) << v.error().Message();
}

TEST(ParseJsonTest, UnpairedSurrogateEscapesBecomeReplacementCharacters) {
  const std::pair<std::string_view, std::string> cases[] = {
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("cut \uD83D")", "cut \xEF\xBF\xBD"},
      {R"("\udc00x")", "\xEF\xBF\xBDx"},
      {R"("\ud800\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\ude00\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\\ud83d")", "\\ud83d"},  // an escaped backslash, then plain text
  };
  for (const auto& [in, want] : cases) {
    auto v = ParseJson(in);
    ASSERT_OK(v) << in;
    EXPECT_EQ(v->get<std::string>(), want) << in;
  }
  auto key = ParseJson(R"({"k\ud83d": 1})");
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(key->contains("k\xEF\xBF\xBD"));
  EXPECT_FALSE(ParseJson(R"("\ud83d\u12g4")").has_value());  // the next escape is still checked
}

TEST(IsJsonDocumentTest, AgreesWithParseJson) {
  const std::string deep = std::string(10001, '[') + std::string(10001, ']');
  const std::string limit = std::string(10000, '[') + std::string(10000, ']');
  const std::string cases[] = {"{}", " [1, \"a\\ud83d\"] ", "12345678901234567890123", "[1,]", "{} x", "",
                               "\xEF\xBB\xBF{}", "[\"a\xFF\"]", std::string("[1]\0x", 5), "1e400", deep, limit};
  for (const std::string& text : cases) {
    EXPECT_EQ(IsJsonDocument(text), ParseJson(text).has_value()) << ::testing::PrintToString(text.substr(0, 20));
  }
}

TEST(JsonNestsTooDeepTest, OnlyWellFormedDocumentsPastTheLimit) {
  const auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JsonNestsTooDeep(arrays(10001)));
  EXPECT_TRUE(JsonNestsTooDeep(arrays(100000)));
  EXPECT_TRUE(JsonNestsTooDeep("{\"a\": " + arrays(20000) + ", \"b\": \"\\ud83d\"}"));
  EXPECT_FALSE(JsonNestsTooDeep(arrays(10000)));
  EXPECT_FALSE(JsonNestsTooDeep(std::string(20000, '[')));  // never closed
  EXPECT_FALSE(JsonNestsTooDeep(arrays(20000) + " x"));
  EXPECT_FALSE(JsonNestsTooDeep("not json"));
}

TEST(JsonIntegerTest, SmallestFittingForm) {
  EXPECT_TRUE(JsonInteger("-0").is_number_integer());
  EXPECT_EQ(WriteJsonCompact(JsonInteger("-0")), "0");
  EXPECT_TRUE(JsonInteger("9223372036854775807").is_number_integer());
  EXPECT_TRUE(JsonInteger("9223372036854775808").is_number_unsigned());
  EXPECT_TRUE(JsonInteger("-9223372036854775808").is_number_integer());
  for (const char* wide : {"18446744073709551616", "-9223372036854775809", "123456789012345678901234567890"}) {
    const json v = JsonInteger(wide);
    EXPECT_EQ(IntegerLiteral(v), wide);
    EXPECT_EQ(WriteJsonCompact(v), wide);
    EXPECT_EQ(WriteJsonIndented(json::array({v})), std::string("[\n  ") + wide + "\n]\n");
    EXPECT_EQ(EncodeJson(v, JsonLayout::kCompact).value(), wide);
    EXPECT_EQ(WriteJsonCompact(ordered_json(json{{"n", v}})), std::string("{\"n\":") + wide + "}");
  }
}

TEST(ParseJsonTest, RejectsMalformedInputAndTrailingData) {
  const std::string_view cases[] = {"", "   ", "{", "[1,]", "{} x", "{}{}", "1 2", "nul", "\"a",
                                    "'a'", "\xEF\xBB\xBF{}", "1e400", "[\"a\tb\"]"};
  for (const auto in : cases) {
    auto v = ParseJson(in);
    ASSERT_FALSE(v.has_value()) << ::testing::PrintToString(in);
    const std::string msg = v.error().Message();
    EXPECT_FALSE(msg.empty());
    EXPECT_NE(msg.front(), '[') << msg;  // the library's tag is dropped
  }
  const std::string trailing = ParseJson("{} x").error().Message();
  EXPECT_TRUE(trailing.starts_with("parse error at line 1, column 4: ")) << trailing;
  EXPECT_NE(trailing.find("expected end of input"), std::string::npos) << trailing;
}

TEST(ParseJsonTest, RefusesVeryDeepNesting) {
  const std::string deep = std::string(10001, '[') + std::string(10001, ']');
  auto v = ParseJson(deep);
  ASSERT_FALSE(v.has_value());
  EXPECT_EQ(v.error().Message(), "parse error: exceeded max depth of 10000");
  const std::string limit = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_TRUE(ParseJson(limit).has_value());
  // Brackets inside strings do not count.
  EXPECT_TRUE(ParseJson("[\"" + std::string(20000, '[') + "\\\"\"]").has_value());
}

// The writers recurse once per level: the deepest document ParseJson reads must fit the stack,
// also with a sanitizer's larger frames.
TEST(WriteJsonTest, WritesTheDeepestDocumentParseJsonReads) {
  const std::string arrays = std::string(10000, '[') + std::string(10000, ']');
  std::string objects;
  for (int i = 0; i < 10000; ++i) objects += "{\"k\":";
  objects += "1" + std::string(10000, '}');
  for (const std::string& text : {arrays, objects}) {
    auto v = ParseJson(text);
    ASSERT_OK(v);
    EXPECT_EQ(WriteJsonCompact(*v), text);
  }
}

TEST(ParseJsonTest, InvalidUtf8InStringsBecomesReplacementCharacters) {
  auto v = ParseJson("[\"a\xFF" "b\"]");
  ASSERT_OK(v);
  EXPECT_EQ((*v)[0], "a\xEF\xBF\xBD" "b");
}

TEST(ParseOrderedJsonTest, KeepsMemberOrder) {
  auto ordered = ParseOrderedJson(R"({"b":1,"a":{"z":1,"y":2}})");
  ASSERT_TRUE(ordered.has_value());
  EXPECT_EQ(WriteJsonCompact(*ordered), R"({"b":1,"a":{"z":1,"y":2}})");
  auto sorted = ParseJson(R"({"b":1,"a":{"z":1,"y":2}})");
  EXPECT_EQ(WriteJsonCompact(*sorted), R"({"a":{"y":2,"z":1},"b":1})");
  EXPECT_FALSE(ParseOrderedJson("[").has_value());
}

TEST(WriteJsonTest, IndentedLayout) {
  const json v = json::parse(R"({"b":[1,{"x":null,"w":false}],"a":{},"c":[],"d":"<&>","e":{"k":[[]]}})");
  EXPECT_EQ(WriteJsonIndented(v),
            "{\n"
            "  \"a\": {},\n"
            "  \"b\": [\n"
            "    1,\n"
            "    {\n"
            "      \"w\": false,\n"
            "      \"x\": null\n"
            "    }\n"
            "  ],\n"
            "  \"c\": [],\n"
            "  \"d\": \"\\u003c\\u0026\\u003e\",\n"
            "  \"e\": {\n"
            "    \"k\": [\n"
            "      []\n"
            "    ]\n"
            "  }\n"
            "}\n");
  EXPECT_EQ(WriteJsonCompact(v), R"({"a":{},"b":[1,{"w":false,"x":null}],"c":[],"d":"\u003c\u0026\u003e","e":{"k":[[]]}})");
}

TEST(WriteJsonTest, ScalarsAndEmptyContainersAtTheTop) {
  EXPECT_EQ(WriteJsonIndented(json("x")), "\"x\"\n");
  EXPECT_EQ(WriteJsonIndented(json::object()), "{}\n");
  EXPECT_EQ(WriteJsonIndented(json::array()), "[]\n");
  EXPECT_EQ(WriteJsonIndented(json(nullptr)), "null\n");
  EXPECT_EQ(WriteJsonCompact(json(3.0)), "3");
  EXPECT_EQ(WriteJsonCompact(json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
}

TEST(WriteJsonTest, KeysSortByBytes) {
  const json v = json::parse(R"({"b":1,"B":2,"_":3,"a":4,"\u00e9":5,"10":6,"9":7})");
  EXPECT_EQ(WriteJsonCompact(v), "{\"10\":6,\"9\":7,\"B\":2,\"_\":3,\"a\":4,\"b\":1,\"\xC3\xA9\":5}");
}

TEST(WriteJsonTest, OrderedRecordsKeepDeclarationOrderWithSortedMapsInside) {
  ordered_json record;
  record["name"] = "x";
  record["params"] = json::parse(R"({"z":1,"a":2})");  // a map member: already sorted
  record["flags"] = ordered_json::array();
  EXPECT_EQ(WriteJsonCompact(record), R"({"name":"x","params":{"a":2,"z":1},"flags":[]})");
  EXPECT_EQ(WriteJsonIndented(record),
            "{\n  \"name\": \"x\",\n  \"params\": {\n    \"a\": 2,\n    \"z\": 1\n  },\n  \"flags\": []\n}\n");
}

TEST(QuoteJsonStringTest, Escapes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"bad\xFF\xFE", R"("bad\ufffd\ufffd")"},
      {"\xE2\x82", R"("\ufffd\ufffd")"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(QuoteJsonString(in), want) << ::testing::PrintToString(in);
}

TEST(EncodeJsonTest, RejectsNonFiniteNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<json, std::string_view> cases[] = {
      {json(nan), "json: unsupported value: NaN"},
      {json::array({1, inf}), "json: unsupported value: +Inf"},
      {json{{"a", {{"b", -inf}}}}, "json: unsupported value: -Inf"},
      {json::binary({1, 2}), "json: unsupported value: binary"},
  };
  for (const auto& [v, want] : cases) {
    for (const auto layout : {JsonLayout::kCompact, JsonLayout::kIndented}) {
      auto out = EncodeJson(v, layout);
      ASSERT_FALSE(out.has_value()) << want;
      EXPECT_EQ(out.error().Message(), want);
    }
  }
  EXPECT_FALSE(EncodeJson(ordered_json::array({nan}), JsonLayout::kCompact).has_value());
  // The plain writers write what JSON can hold instead.
  EXPECT_EQ(WriteJsonCompact(json::array({1, inf})), "[1,null]");
}

TEST(EncodeJsonTest, WritesLikeTheWriters) {
  const json v = json::parse(R"({"b":[1.5,"<"],"a":null})");
  EXPECT_EQ(EncodeJson(v, JsonLayout::kCompact).value(), WriteJsonCompact(v));
  EXPECT_EQ(EncodeJson(v, JsonLayout::kIndented).value(), WriteJsonIndented(v));
  ordered_json o;
  o["z"] = 1;
  o["a"] = 2;
  EXPECT_EQ(EncodeJson(o, JsonLayout::kCompact).value(), R"({"z":1,"a":2})");
}

TEST(FormatNumberECMATest, ShortestDigitsAndNotationSwitch) {
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {3.0, "3"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.0, "123456789"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {-2e25, "-2e+25"},
      {1e-6, "0.000001"},
      {1.25e-6, "0.00000125"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(FormatNumberECMA(x), want) << want;
}

TEST(FormatNumberGTest, PlainWhileExponentFromMinusFourToFive) {
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {1.5, "1.5"},
      {123456.0, "123456"},
      {999999.0, "999999"},
      {100000.0, "100000"},
      {1000000.0, "1e+06"},
      {1234567.0, "1.234567e+06"},
      {1.7e12, "1.7e+12"},
      {1e100, "1e+100"},
      {0.0001, "0.0001"},
      {0.000123, "0.000123"},
      {0.00001, "1e-05"},
      {-2.5e-5, "-2.5e-05"},
      {5e-324, "5e-324"},
      {1e21, "1e+21"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(FormatNumberG(x), want) << want;
}

}  // namespace
}  // namespace quarn::base
