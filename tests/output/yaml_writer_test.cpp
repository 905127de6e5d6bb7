#include "output/yaml_writer.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "base/json.h"
#include "base/json_tape.h"
#include "support/result_assert.h"

namespace quarn::output {
namespace {

using base::JsonInteger;
using nlohmann::json;

std::string yaml(const json& v) {
  auto out = WriteYaml(v);
  EXPECT_OK(out);
  return out.value_or("");
}

TEST(WriteYamlTest, BlockLayout) {
  const json v = json::parse(R"({
    "name": "x",
    "nested": {"k": "v", "e": {}},
    "items": [1, {"b": [true, null], "a": 1}, [], {}, [1, [2, 3]], [{"z": "w"}]],
    "list": ["a", "b"]
  })");
  EXPECT_EQ(yaml(v),
            "items:\n"
            "  - 1\n"
            "  - a: 1\n"
            "    b:\n"
            "      - true\n"
            "      - null\n"
            "  - []\n"
            "  - {}\n"
            "  - - 1\n"
            "    - - 2\n"
            "      - 3\n"
            "  - - z: w\n"
            "list:\n"
            "  - a\n"
            "  - b\n"
            "name: x\n"
            "nested:\n"
            "  e: {}\n"
            "  k: v\n");
}

TEST(WriteYamlTest, TopLevelValues) {
  EXPECT_EQ(yaml(json::object()), "{}\n");
  EXPECT_EQ(yaml(json::array()), "[]\n");
  EXPECT_EQ(yaml(json(nullptr)), "null\n");
  EXPECT_EQ(yaml(json(false)), "false\n");
  EXPECT_EQ(yaml(json("text")), "text\n");
  EXPECT_EQ(yaml(json::parse(R"([{"a":1,"b":2},"x"])")), "- a: 1\n  b: 2\n- x\n");
}

TEST(WriteYamlTest, NumberForms) {
  const json v = json::parse(
      "[1000000, 123456, 1700000000000, 0.00001, 0.0001, 1.5, -2, 1e21, 9007199254740992,"
      " 9007199254740993, -9007199254740993, 18446744073709551615, -9223372036854775808]");
  EXPECT_EQ(yaml(v),
            "- 1e+06\n"
            "- 123456\n"
            "- 1.7e+12\n"
            "- 1e-05\n"
            "- 0.0001\n"
            "- 1.5\n"
            "- -2\n"
            "- 1e+21\n"
            "- 9.007199254740992e+15\n"
            // Beyond 2^53 integers keep every digit rather than being rounded.
            "- 9007199254740993\n"
            "- -9007199254740993\n"
            "- 18446744073709551615\n"
            "- -9223372036854775808\n");
  EXPECT_EQ(yaml(json(std::numeric_limits<double>::infinity())), ".inf\n");
  EXPECT_EQ(yaml(json(-std::numeric_limits<double>::infinity())), "-.inf\n");
  EXPECT_EQ(yaml(json(std::numeric_limits<double>::quiet_NaN())), ".nan\n");
}

TEST(WriteYamlTest, IntegersPast64BitsKeepTheirDigits) {
  const json v = {{"big", JsonInteger("123456789012345678901234567890")},
                  {"negative", JsonInteger("-18446744073709551616")}};
  EXPECT_EQ(yaml(v), "big: 123456789012345678901234567890\nnegative: -18446744073709551616\n");
  EXPECT_EQ(YAML::Load(yaml(v))["big"].Scalar(), "123456789012345678901234567890");
}

TEST(WriteYamlTest, UnsupportedValuesFail) {
  auto out = WriteYaml(json{{"a", json::binary({1})}});
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().Message(), "yaml: unsupported value: binary");
}

// Strings, how they are written, and whether that is the quoted form.
struct StringCase {
  std::string_view value;
  std::string_view written;
};

const StringCase kStrings[] = {
    {"hello", "hello"},
    {"hello world", "hello world"},
    {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
    {"a:b", "a:b"},
    {"a#b", "a#b"},
    {"a\\b", "a\\b"},
    {"x-y_z.w", "x-y_z.w"},
    {"3 apples", "3 apples"},
    {"yesterday", "yesterday"},
    {"onion", "onion"},
    {"nullable", "nullable"},
    {"0b5f3c2a-1234-4abc-8def-0123456789ab", "0b5f3c2a-1234-4abc-8def-0123456789ab"},
    {"+", "+"},
    {"", R"("")"},
    // Numbers in the forms of either YAML version.
    {"123", R"("123")"},
    {"-5", R"("-5")"},
    {"+1", R"("+1")"},
    {"1.5", R"("1.5")"},
    {"1.", R"("1.")"},
    {".5", R"(".5")"},
    {"1e3", R"("1e3")"},
    {"1E+3", R"("1E+3")"},
    {"0x1F", R"("0x1F")"},
    {"0o17", R"("0o17")"},
    {"017", R"("017")"},
    {"0b1010", R"("0b1010")"},
    {"1_000", R"("1_000")"},
    {"12:30", R"("12:30")"},
    {"190:20:30.15", R"("190:20:30.15")"},
    {"1.2.3", R"("1.2.3")"},
    {".", R"(".")"},
    {".inf", R"(".inf")"},
    {"-.INF", R"("-.INF")"},
    {".NaN", R"(".NaN")"},
    {"2024-01-02", R"("2024-01-02")"},
    {"2024-01-02T03:04:05Z", R"("2024-01-02T03:04:05Z")"},
    // Booleans and nulls, 1.1 spellings included, in any case.
    {"true", R"("true")"},
    {"True", R"("True")"},
    {"FALSE", R"("FALSE")"},
    {"yes", R"("yes")"},
    {"No", R"("No")"},
    {"ON", R"("ON")"},
    {"off", R"("off")"},
    {"y", R"("y")"},
    {"N", R"("N")"},
    {"null", R"("null")"},
    {"Null", R"("Null")"},
    {"~", R"("~")"},
    {"<<", R"("<<")"},
    {"=", R"("=")"},
    // Indicators and structure.
    {"-", R"("-")"},
    {"- item", R"("- item")"},
    {"-x", R"("-x")"},
    {"---", R"("---")"},
    {"...", R"("...")"},
    {"?x", R"("?x")"},
    {":x", R"(":x")"},
    {",x", R"(",x")"},
    {"[x]", R"("[x]")"},
    {"{x}", R"("{x}")"},
    {"#x", R"("#x")"},
    {"&x", R"("&x")"},
    {"*x", R"("*x")"},
    {"!x", R"("!x")"},
    {"|x", R"("|x")"},
    {">x", R"(">x")"},
    {"'x'", R"("'x'")"},
    {"\"x\"", R"("\"x\"")"},
    {"%x", R"("%x")"},
    {"@x", R"("@x")"},
    {"`x`", R"("`x`")"},
    {"a: b", R"("a: b")"},
    {"a:", R"("a:")"},
    {"a #b", R"("a #b")"},
    {" lead", R"(" lead")"},
    {"trail ", R"("trail ")"},
    // Line breaks and other characters that must be escaped.
    {"line1\nline2", R"("line1\nline2")"},
    {"line\n", R"("line\n")"},
    {"\ttab", R"("\ttab")"},
    {"cr\r", R"("cr\r")"},
    {"back\\slash \"q\"\n", R"("back\\slash \"q\"\n")"},
    {std::string_view("nul\0", 4), R"("nul\u0000")"},
    {"bell\x07", R"("bell\u0007")"},
    {"del\x7F", R"("del\u007F")"},
    {"nel\xC2\x85", R"("nel\u0085")"},
    {"ls\xE2\x80\xA8", R"("ls\u2028")"},
    {"\xEF\xBB\xBF" "bom", R"("\uFEFFbom")"},
};

TEST(WriteYamlStringTest, QuotedExactlyWhereNeeded) {
  for (const auto& c : kStrings) {
    EXPECT_EQ(yaml(json(std::string(c.value))), std::string(c.written) + "\n")
        << ::testing::PrintToString(c.value);
  }
}

// A plain scalar must not be one that a reader would take for null, a boolean or a number.
void expectReadsBackAsString(const YAML::Node& node, std::string_view want) {
  ASSERT_TRUE(node.IsScalar()) << want;
  EXPECT_EQ(node.Scalar(), want);
  if (node.Tag() == "!") return;  // quoted: always a string
  bool b = false;
  double d = 0;
  long long i = 0;
  EXPECT_FALSE(YAML::convert<bool>::decode(node, b)) << want;
  EXPECT_FALSE(YAML::convert<double>::decode(node, d)) << want;
  EXPECT_FALSE(YAML::convert<long long>::decode(node, i)) << want;
}

TEST(WriteYamlStringTest, ReaderGetsTheSameStrings) {
  json values = json::array();
  json mapping = json::object();
  for (const auto& c : kStrings) {
    values.push_back(std::string(c.value));
    mapping[std::string(c.value)] = std::string(c.value);
  }
  const YAML::Node seq = YAML::Load(yaml(values));
  ASSERT_TRUE(seq.IsSequence());
  ASSERT_EQ(seq.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    expectReadsBackAsString(seq[i], values[i].get<std::string>());
  }
  const YAML::Node map = YAML::Load(yaml(mapping));
  ASSERT_TRUE(map.IsMap());
  ASSERT_EQ(map.size(), mapping.size());
  for (const auto& entry : map) {
    const auto key = entry.first.Scalar();
    ASSERT_TRUE(mapping.contains(key)) << key;
    expectReadsBackAsString(entry.first, key);
    expectReadsBackAsString(entry.second, mapping[key].get<std::string>());
  }
}

TEST(WriteYamlStringTest, InvalidUtf8IsReplaced) {
  EXPECT_EQ(yaml(json("a\xFF" "b")), "a\xEF\xBF\xBD" "b\n");
  EXPECT_EQ(yaml(json{{"k\xFE", "\xE2\x82"}}), "k\xEF\xBF\xBD: \xEF\xBF\xBD\xEF\xBF\xBD\n");
}

TEST(WriteYamlTest, LongKeysUseTheExplicitForm) {
  const std::string key(1500, 'k');
  const json v = {{key, 1}, {"nested", {{key, {{"a", 1}}}}}};
  const std::string out = yaml(v);
  EXPECT_EQ(out.substr(0, 2), "? ");
  const YAML::Node node = YAML::Load(out);
  EXPECT_EQ(node[key].as<int>(), 1);
  EXPECT_EQ(node["nested"][key]["a"].as<int>(), 1);
}

TEST(WriteYamlTest, MappingKeysInNaturalOrder) {
  const std::vector<std::string> want = {"_x", "9", "10", "Z", "a", "b", "item2", "item10", "item10a"};
  json v = json::object();
  for (const auto& k : want) v[k] = 0;
  std::string expected;
  for (const auto& k : want) expected += (k == "9" || k == "10" ? "\"" + k + "\"" : k) + ": 0\n";
  EXPECT_EQ(yaml(v), expected);
}

// What the writer makes of a document recorded from its text, and in how many pieces.
std::string yamlFromTape(std::string_view text, std::size_t* pieces = nullptr) {
  base::JsonTape tape(text);
  EXPECT_EQ(tape.Record(), base::JsonTape::Outcome::kRecorded) << text;
  std::string out;
  WriteYaml(tape, [&](std::string_view piece) {
    EXPECT_FALSE(piece.empty());
    out += piece;
    if (pieces != nullptr) ++*pieces;
  });
  return out;
}

// The writer recurses once per level: the deepest document ParseJson reads must fit the stack,
// also with a sanitizer's larger frames.
TEST(WriteYamlTest, WritesTheDeepestDocumentParseJsonReads) {
  constexpr int kDepth = 10000;
  const std::string arrays = std::string(kDepth, '[') + "1" + std::string(kDepth, ']');
  std::string objects;
  for (int i = 0; i < kDepth; ++i) objects += "{\"k\":";
  objects += "1" + std::string(kDepth, '}');

  std::string wantArrays;
  for (int i = 0; i < kDepth; ++i) wantArrays += "- ";
  wantArrays += "1\n";
  // Each level is indented two more: about 100 MB in all.
  std::string wantObjects;
  wantObjects.reserve(std::size_t{kDepth} * (kDepth + 4));
  for (int i = 0; i < kDepth; ++i) wantObjects.append(2 * static_cast<std::size_t>(i), ' ').append(i + 1 < kDepth ? "k:\n" : "k: 1\n");

  for (const auto& [text, want] : {std::pair{arrays, wantArrays}, std::pair{objects, wantObjects}}) {
    auto value = base::ParseJson(text);
    ASSERT_OK(value);
    EXPECT_TRUE(yaml(*value) == want);
    EXPECT_TRUE(yamlFromTape(text) == want);
  }
}

TEST(WriteYamlTapeTest, SameAsTheValueTree) {
  const std::string longKey(1500, 'k');
  const std::string docs[] = {
      R"({"b":1,"a":{"z":[1,2,{"k":"v"}],"y":{}},"a10":"x","a9":[],"a":{"dup":true}})",
      R"( [ {"x": 1}, [], {}, "s", 1.5e3, 18446744073709551616123, -0, null, true, [[[]]], [{"a":[{"b":{}}]}] ] )",
      R"({"e": [        ], "o": {     }, "n":[ [ ] ], "s": "  blanks  "})",
      R"({"item10":1,"item2":2,"_x":3,"9":4,"10":5,"a105":6,"a19":7,"yes":"no","":"","null":null})",
      "{\"" + longKey + R"(": {"inner": [1, {")" + longKey + R"(": "v"}]}, "short": 1})",
      "{\"k\xFF\": \"\\ud83d\", \"k\xFE\": [2, \"\xC3\"], \"\\u0041\": 1, \"A\": 2}",
      R"([[1, [2, [3, [4, {"deep": {"er": [5, 6]}}]]]], {"a": {"b": {"c": {"d": {}}}}}])",
      R"({"dup": [1], "dup": {"x": 1}, "dup": "last", "z": {"dup": {}, "dup": [0]}})",
      "  42 ",
      R"("a string")",
      "[]",
      "{ }",
      "\n [\n 1 ,\t2\r\n ] \n",
  };
  for (const std::string& doc : docs) {
    auto value = base::ParseJson(doc);
    ASSERT_TRUE(value.has_value()) << doc;
    EXPECT_EQ(yamlFromTape(doc), yaml(*value)) << doc;
  }
}

// Random documents, small enough to read when one differs.
std::string randomJson(std::mt19937& rng, int depth) {
  static const char* const kScalars[] = {"0",      "-0",   "1.5",     "1e300",   "-12",   "123456789012345678901",
                                         "true",   "false", "null",   R"("")",   R"("x")", R"("10")",
                                         R"("a b")", R"("\ud800")", R"("\u00e9")", "\"\xFF\""};
  static const char* const kKeys[] = {"a", "b", "a10", "a9", "A", "_", "", "yes", "k\\u0041", "kA", "\xFF", "1"};
  const unsigned kind = depth <= 0 ? 2 : rng() % 3;
  if (kind == 2) return kScalars[rng() % std::size(kScalars)];
  const bool object = kind == 0;
  std::string out = object ? "{" : "[";
  for (unsigned n = rng() % 5; n > 0; --n) {
    if (out.size() > 1) out += rng() % 2 ? ", " : ",";
    if (object) out += std::string("\"") + kKeys[rng() % std::size(kKeys)] + "\": ";
    out += randomJson(rng, depth - 1);
  }
  return out + (object ? "}" : "]");
}

TEST(WriteYamlTapeTest, RandomDocumentsAgreeWithTheValueTree) {
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    const std::string doc = randomJson(rng, 5);
    auto value = base::ParseJson(doc);
    ASSERT_TRUE(value.has_value()) << doc;
    ASSERT_EQ(yamlFromTape(doc), yaml(*value)) << doc;
  }
}

TEST(WriteYamlTapeTest, HandsTheTextOverInPieces) {
  std::string doc = "{\"items\": [";
  for (int i = 0; i < 20000; ++i) doc += (i > 0 ? "," : "") + std::string(R"({"name": "item )") + std::to_string(i) + "\"}";
  doc += "]}";
  std::size_t pieces = 0;
  const std::string out = yamlFromTape(doc, &pieces);
  EXPECT_EQ(out, yaml(*base::ParseJson(doc)));
  EXPECT_GT(pieces, out.size() >> 16);
}

}  // namespace
}  // namespace quarn::output
