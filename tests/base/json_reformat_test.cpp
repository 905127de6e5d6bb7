#include "base/json_reformat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"

namespace quarn::base {
namespace {

// What the value-tree path prints, or nullopt where ParseJson fails.
std::optional<std::string> viaTree(std::string_view text, JsonLayout layout = JsonLayout::kIndented) {
  auto value = ParseJson(text);
  if (!value) return std::nullopt;
  return layout == JsonLayout::kIndented ? WriteJsonIndented(*value) : WriteJsonCompact(*value);
}

struct Case {
  std::string_view name;
  std::string text;
  bool valid;
};

const Case kCases[] = {
    // Numbers.
    {"integers", "[0, -0, 7, -7, 9007199254740993, -9223372036854775808, 18446744073709551615]", true},
    {"past uint64", "[18446744073709551616, -9223372036854775809, 12345678901234567890]", true},
    {"huge integer", "123456789012345678901234", true},
    {"integers past doubles", "[1" + std::string(400, '0') + ", -1" + std::string(400, '0') + "]", true},
    {"wide integers among other numbers", "[1.5, -99999999999999999999, 2e3, 18446744073709551616, 0]", true},
    {"floats", "[0.1, 1.0, -0.0, 1e2, 1E+2, 2.5e-3, 1e21, 1e-7, 1e-6, 123e20, 5e-324, 1.7976931348623157e308]", true},
    {"float underflow", "[1e-400, -2e-324]", true},
    {"float overflow", "1e400", false},
    {"negative overflow", "[-1.8e308]", false},
    {"leading zero", "01", false},
    {"leading zero negative", "-01", false},
    {"bare minus", "-", false},
    {"plus sign", "+1", false},
    {"empty fraction", "1.", false},
    {"empty exponent", "1e+", false},
    {"leading dot", ".5", false},
    // Strings.
    {"escapes", R"(["\" \\ \/ \b \f \n \r \t", "\u0000\u001f\u007f", "\u00e9\u20ac"])", true},
    {"html and line separators",
     "[\"<a href='x'>&amp;</a>\", \"\\u003c\\u0026\", \"\xE2\x80\xA8 \xE2\x80\xA9 \\u2028\"]", true},
    {"raw line separators", "[\"\xE2\x80\xA8\", \"a\xE2\x80\xA9\"]", true},
    {"surrogate pair", R"(["\ud83d\ude00", "\uD83D\uDE00x"])", true},
    {"raw multibyte", "[\"\xC3\x98 \xE2\x82\xAC \xF0\x9F\x98\x80\", \"\xEF\xBF\xBF\"]", true},
    {"invalid utf8", "[\"a\xFF" "b\", \"\xC3\", \"\xED\xA0\x80\", \"\xF4\x90\x80\x80\", \"\xC0\xAF\"]", true},
    {"invalid utf8 in key", "{\"k\xFE\": 1, \"k\": 2}", true},
    {"lone high surrogate", R"(["\ud800"])", true},
    {"string cut inside an emoji", R"(["cut \ud83d", "\ud83d\ude00"])", true},
    {"high surrogate then text", R"(["\ud800abc"])", true},
    {"high surrogate then non-low", R"(["\ud800\u0041"])", true},
    {"two high surrogates then a low one", R"(["\ud83d\ud83d\ude00"])", true},
    {"lone low surrogate", R"(["\udc00"])", true},
    {"lone surrogate in a key", R"({"\ud83d": 1, "\ufffd": 2})", true},
    {"high surrogate then a bad escape", R"(["\ud800\u12g4"])", false},
    {"high surrogate at the end", R"(["\ud800)", false},
    {"bad escape", R"(["\x"])", false},
    {"short unicode escape", R"(["\u12"])", false},
    {"bad hex", R"(["\u12g4"])", false},
    {"raw tab in string", "[\"a\tb\"]", false},
    {"raw unit separator in string", "[\"a\x1F\"]", false},
    {"raw unit separator after escape", "[\"\\n\x1F\"]", false},
    {"raw newline in string", "\"a\nb\"", false},
    {"unterminated string", "\"abc", false},
    {"unterminated after escape", "\"abc\\", false},
    {"single quotes", "'a'", false},
    // Containers.
    {"empty containers", "{\"a\": {}, \"b\": [], \"c\": [{}, [[]]]}", true},
    {"unsorted keys", R"({"zeta": 1, "Alpha": {"y": [3, 2], "x": null}, "alpha": true, "": false})", true},
    {"key byte order", "{\"\xC3\xA9\": 1, \"z\": 2, \"a\\u0000\": 3, \"a\": 4, \"\\u00e9x\": 5}", true},
    {"duplicate keys", R"({"a": 1, "b": 2, "a": {"c": 3}, "b": [4], "a": 5})", true},
    {"duplicate keys after unescaping", R"({"\u0061": 1, "a": 2, "\u0061": 3})", true},
    {"escaped keys", R"({"<k>": 1, "q\"uote": 2, "\u2028": 3, "tab\t": 4})", true},
    {"deep mixed", R"([{"b": [{"d": 1, "c": [true, false, null]}], "a": "x"}])", true},
    {"scalar roots", "  \"just a string\"  ", true},
    {"literal root", "\r\n\ttrue\n", true},
    {"null root", "null", true},
    // Malformed documents.
    {"empty", "", false},
    {"blank", " \n ", false},
    {"trailing data", "{} x", false},
    {"two documents", "{}{}", false},
    {"two numbers", "1 2", false},
    {"trailing comma in array", "[1,]", false},
    {"trailing comma in object", "{\"a\":1,}", false},
    {"missing colon", "{\"a\" 1}", false},
    {"unquoted key", "{a: 1}", false},
    {"bad literal", "[tru]", false},
    {"literal prefix", "nul", false},
    {"literal with suffix", "truex", false},
    {"capital literal", "True", false},
    {"unclosed array", "[1, 2", false},
    {"unclosed object", "{\"a\": 1", false},
    {"mismatched close", "[1}", false},
    {"byte order mark", "\xEF\xBB\xBF{}", false},
    {"byte order mark after space", " \xEF\xBB\xBF{}", false},
    // The parser takes a NUL byte between tokens for the end of the input.
    {"nul after document", std::string("[1] \0 x", 7), true},
    {"nul after number", std::string("1\0", 2), true},
    {"nul inside document", std::string("[1\0]", 4), false},
    {"nul inside string", std::string("\"a\0\"", 4), false},
    {"nul before document", std::string("\0[]", 3), false},
    {"form feed is not white space", "\f[]", false},
};

TEST(ReformatJsonIndentedTest, MatchesTheValueTreeOnTrickyDocuments) {
  for (const Case& c : kCases) {
    const auto want = viaTree(c.text);
    ASSERT_EQ(want.has_value(), c.valid) << c.name;  // the table states what ParseJson does
    const auto got = ReformatJsonIndented(c.text);
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(ReformatJsonCompact(c.text), viaTree(c.text, JsonLayout::kCompact)) << c.name;
  }
}

TEST(ReformatJsonIndentedTest, WritesWholeDocuments) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"b":[1,{},[]],"a":{"y":-0,"x":"<&>"},"b":1e21})",
       "{\n  \"a\": {\n    \"x\": \"\\u003c\\u0026\\u003e\",\n    \"y\": 0\n  },\n  \"b\": 1e+21\n}\n"},
      {"[]", "[]\n"},
      {" [ 1.50 , \"\\u00e9\" ] ", "[\n  1.5,\n  \"\xC3\xA9\"\n]\n"},
      {"\"\xFF\"", "\"\xEF\xBF\xBD\"\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ReformatJsonIndented(in), want) << in;
  EXPECT_EQ(ReformatJsonCompact(" { \"b\" : [1.50, {}], \"a\": \"<\\ud83d\" } "),
            "{\"a\":\"\\u003c\xEF\xBF\xBD\",\"b\":[1.5,{}]}");
}

TEST(ReformatJsonIndentedTest, HandsLargeOutputToTheSinkInPieces) {
  std::string big = "{\"items\": [";
  for (int i = 0; i < 20000; ++i) big += (i > 0 ? ", " : "") + std::string("{\"n\": 1.5, \"s\": \"a<b\", \"i\": 7}");
  big += "]}";
  const std::pair<std::string, std::size_t> cases[] = {
      {big, 10},  // about 1.3 MB of output
      {"[1, 2]", 1},
      {std::string("[1]\0", 4), 1},  // left to the parser
      {"[1, 2", 0},
  };
  for (const auto& [in, minPieces] : cases) {
    std::vector<std::string> pieces;
    const bool ok = ReformatJsonIndented(in, [&](std::string_view p) { pieces.emplace_back(p); });
    const auto whole = ReformatJsonIndented(in);
    ASSERT_EQ(ok, whole.has_value()) << in.substr(0, 20);
    EXPECT_GE(pieces.size(), minPieces);
    std::string joined;
    for (const auto& p : pieces) {
      EXPECT_LT(p.size(), 128u * 1024) << "pieces stay near 64 KiB";
      joined += p;
    }
    if (ok) {
      EXPECT_EQ(joined, *whole);
    } else {
      EXPECT_TRUE(pieces.empty());
    }
  }
}

TEST(ReformatJsonIndentedTest, RefusesNestingDeeperThanTheParser) {
  // Brackets inside strings do not count.
  const auto arrays = [](int depth) { return std::string(depth, '[') + "\"[{\"" + std::string(depth, ']'); };
  const auto objects = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"[\":";
    return text + "1" + std::string(depth, '}');
  };
  EXPECT_TRUE(ReformatJsonIndented(arrays(10000)).has_value());
  EXPECT_FALSE(ReformatJsonIndented(arrays(10001)).has_value());
  EXPECT_FALSE(ReformatJsonIndented(objects(10001)).has_value());
  EXPECT_FALSE(ReformatJsonIndented("[" + objects(10000) + "]").has_value());
}

TEST(ReformatJsonIndentedTest, DeepUnsortedObjectsMatch) {
  // Every level must be reordered ("a" holds the nested object and sorts first).
  std::string text;
  const int depth = 1500;
  for (int i = 0; i < depth; ++i) text += "{\"b\": " + std::to_string(i) + ", \"a\": ";
  text += "null" + std::string(depth, '}');
  EXPECT_EQ(ReformatJsonIndented(text), viaTree(text));
}

// Random documents written as text, so that they carry what a value cannot: escapes,
// white space, duplicate and unsorted keys, invalid bytes; some are then damaged.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(unsigned seed) : rng_(seed) {}

  std::string Next() {
    std::string doc;
    space(doc);
    value(doc, 0);
    space(doc);
    if (pick(3) == 0) damage(doc);
    return doc;
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  template <class T, std::size_t N>
  const T& oneOf(const T (&options)[N]) {
    return options[pick(N)];
  }

  void space(std::string& out) {
    static const char* const kSpace[] = {"", "", "", " ", "\n", "\t", "\r\n  ", "  "};
    out += oneOf(kSpace);
  }

  void value(std::string& out, int depth) {
    const std::size_t kind = pick(depth < 5 ? 10 : 6);
    if (kind < 2) return number(out);
    if (kind < 4) return string(out, false);
    if (kind < 6) {
      static const char* const kLiteral[] = {"true", "false", "null"};
      out += oneOf(kLiteral);
      return;
    }
    const bool object = kind >= 8;
    out += object ? '{' : '[';
    const std::size_t n = pick(5);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += ',';
      space(out);
      if (object) {
        string(out, true);
        space(out);
        out += ':';
        space(out);
      }
      value(out, depth + 1);
      space(out);
    }
    if (n == 0) space(out);
    out += object ? '}' : ']';
  }

  void number(std::string& out) {
    static const char* const kKnown[] = {"0", "-0", "0.1", "1e21", "1e-7", "-0.0", "1e400", "12345678901234567890",
                                         "123456789012345678901234", "9007199254740993", "18446744073709551616",
                                         "-9223372036854775808", "-9223372036854775809", "5e-324", "1e-400",
                                         "-1000000000000000000000000000000000000000000000000000000000000000000000"
                                         "000000000000000000000000000000000000000000000000000000000000000000000000"
                                         "000000000000000000000000000000000000000000000000000000000000000000000000"
                                         "000000000000000000000000000000000000000000000000000000000000000000000000"
                                         "000000000000000000000000000000000000000000000000000000000000000000000000"};
    if (pick(4) == 0) {
      out += oneOf(kKnown);
      return;
    }
    if (pick(2) == 0) out += '-';
    const std::size_t digits = 1 + pick(pick(4) == 0 ? 24 : 6);
    out += static_cast<char>('1' + pick(9));
    for (std::size_t i = 1; i < digits; ++i) out += static_cast<char>('0' + pick(10));
    if (pick(3) == 0) {
      out += '.';
      for (std::size_t i = 0, n = 1 + pick(18); i < n; ++i) out += static_cast<char>('0' + pick(10));
    }
    if (pick(4) == 0) {
      static const char* const kE[] = {"e", "E", "e+", "e-", "E-"};
      out += oneOf(kE);
      out += std::to_string(pick(pick(4) == 0 ? 400 : 30));
    }
  }

  void string(std::string& out, bool isKey) {
    // Few distinct keys, so that objects hold duplicates, also ones spelled differently.
    static const char* const kKeys[] = {"a",  "b",        "A",       "ab", "\\u0061", "a\\u0000",
                                        "",   "\xC3\xA9", "\\u00e9", "<",  "z"};
    out += '"';
    if (isKey && pick(3) != 0) {
      out += oneOf(kKeys);
      out += '"';
      return;
    }
    static const char* const kPieces[] = {
        "a", "Z", " ", "x y", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u0000", "\\u001F",
        "\\u0041", "\\u00e9", "\\u2028", "\\u2029", "\\u003C", "\\uFFFD", "\\ud83d\\ude00", "\\uDBFF\\uDFFF",
        "<", ">", "&", "\x7F", "\xC3\x98", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\x80", "\xF4\x90\x80\x80", "\xEF\xBB\xBF",
        // Halves of surrogate pairs, alone or meeting at random.
        "\\ud83d", "\\ude00", "\\uDBFF",
        // Rare invalid pieces.
        "\\q", "\x01", "\x1F"};
    const std::size_t n = pick(6);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = pick(std::size(kPieces) * 4);
      out += k < std::size(kPieces) ? kPieces[k] : (pick(2) == 0 ? "word" : "1");
    }
    out += '"';
  }

  void damage(std::string& doc) {
    if (doc.empty()) return;
    const std::size_t at = pick(doc.size());
    static const char kBytes[] = {'"', '\\', ',', ':', '[', ']', '{', '}', '0', '-', 'e', ' ', '\xFF'};
    switch (pick(3)) {
      case 0: doc.erase(at, 1); break;
      case 1: doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), oneOf(kBytes)); break;
      default: doc.resize(at); break;
    }
  }

  std::mt19937 rng_;
};

TEST(ReformatJsonIndentedTest, MatchesTheValueTreeOnRandomDocuments) {
  DocumentGenerator gen(20260110);
  int valid = 0;
  constexpr int kDocuments = 20000;
  for (int i = 0; i < kDocuments; ++i) {
    const std::string doc = gen.Next();
    const auto want = viaTree(doc);
    valid += want.has_value();
    ASSERT_EQ(ReformatJsonIndented(doc), want) << "document " << i << ": " << testing::PrintToString(doc);
    ASSERT_EQ(ReformatJsonCompact(doc), viaTree(doc, JsonLayout::kCompact)) << "document " << i;
  }
  // Both outcomes must be well represented for the comparison to mean something.
  EXPECT_GT(valid, kDocuments / 4);
  EXPECT_LT(valid, kDocuments * 3 / 4);
}

// Timing on a large file: TELVIO_JSON_BENCH=/tmp/big.json base_tests
// --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Timing*'
TEST(ReformatJsonIndentedTest, DISABLED_Timing) {
  const char* path = std::getenv("TELVIO_JSON_BENCH");
  if (path == nullptr) GTEST_SKIP() << "TELVIO_JSON_BENCH not set";
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto time = [](auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::optional<std::string> fast;
  std::optional<std::string> tree;
  const double fastMs = time([&] { fast = ReformatJsonIndented(text); });
  const double treeMs = time([&] { tree = viaTree(text); });
  EXPECT_EQ(fast, tree);
  std::printf("%zu bytes: reformat %.1f ms, value tree %.1f ms\n", text.size(), fastMs, treeMs);
}

}  // namespace
}  // namespace quarn::base
