#include "output/output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/json.h"
#include "support/result_assert.h"

namespace quarn::output {
namespace {

using nlohmann::json;

struct Rendered {
  std::string out;
  std::string error;  // empty on success
};

Rendered render(std::string_view body, std::string_view format, const operation::OutputHints& hints = {}) {
  std::ostringstream sink;
  auto st = FormatOutput(body, format, sink, hints);
  return {sink.str(), testing::ErrorText(st)};
}

TEST(FormatterNames, PublishedOrderWithoutAliases) {
  EXPECT_EQ(FormatterNames(), (std::vector<std::string>{"table", "json", "yaml", "raw"}));
}

TEST(LookupFormatter, RegisteredNames) {
  EXPECT_EQ(LookupFormatter(""), LookupFormatter("table"));
  EXPECT_EQ(LookupFormatter("yml"), LookupFormatter("yaml"));
  for (const char* name : {"table", "json", "yaml", "raw"}) EXPECT_NE(LookupFormatter(name), nullptr) << name;
  for (const char* name : {"YAML", "Json", " json", "xml", "tbl"}) EXPECT_EQ(LookupFormatter(name), nullptr) << name;
}

TEST(FormatOutput, Formats) {
  struct Case {
    const char* name;
    const char* format;
    std::string body;
    std::string want;
    std::string error = "";
  };
  const std::string csv = "id,name\n1,a\n";
  const std::string deep = R"({"a":)" + std::string(10001, '[') + std::string(10001, ']') + "}";
  const Case cases[] = {
      {"empty body: nothing, any name", "xml", "", ""},
      {"empty body under a known name", "json", "", ""},
      {"unknown name", "xml", "{}", "", "unknown output format: xml (supported: table|json|yaml|raw)"},
      {"names are case-sensitive", "YAML", "{}", "", "unknown output format: YAML (supported: table|json|yaml|raw)"},
      {"names are not trimmed", "json ", "{}", "", "unknown output format: json  (supported: table|json|yaml|raw)"},
      {"csv through json", "json", csv, csv},
      {"csv through yaml", "yaml", csv, csv},
      {"csv through table", "table", csv, csv},
      {"csv through raw", "raw", csv, csv},
      {"keys sorted in json", "json", R"({"b":1,"a":{"d":[],"c":{}}})",
       "{\n  \"a\": {\n    \"c\": {},\n    \"d\": []\n  },\n  \"b\": 1\n}\n"},
      {"keys sorted in yaml", "yaml", R"({"b":1,"a":2})", "a: 2\nb: 1\n"},
      {"yml is yaml", "yml", R"({"item10":1,"item2":2})", "item2: 2\nitem10: 1\n"},
      {"million in json", "json", R"({"count":1000000})", "{\n  \"count\": 1000000\n}\n"},
      {"million in yaml", "yaml", R"({"count":1000000})", "count: 1e+06\n"},
      {"json number forms", "json", "[1e21, 1e-7, 0.000001, 1.50, -0.0, 123456789.125]",
       "[\n  1e+21,\n  1e-7,\n  0.000001,\n  1.5,\n  0,\n  123456789.125\n]\n"},
      {"yaml number forms", "yaml", "[123456, 1700000000000, 0.00001, 2.5, -0.0]",
       "- 123456\n- 1.7e+12\n- 1e-05\n- 2.5\n- -0\n"},
      {"json escapes", "json", R"({"h":"<b>&amp;</b>","u":"ü\u0001"})",
       "{\n  \"h\": \"\\u003cb\\u003e\\u0026amp;\\u003c/b\\u003e\",\n  \"u\": \"ü\\u0001\"\n}\n"},
      {"raw adds nothing", "raw", "  {\"b\":1, \"a\":2}  ", "  {\"b\":1, \"a\":2}  "},
      {"json ends with a line feed", "json", "\"text\"", "\"text\"\n"},
      {"trailing data is not json", "json", "{} {}", "{} {}"},
      {"number out of range is not json", "yaml", "[1e400]", "[1e400]"},
      {"scalar document in yaml", "yaml", "null", "null\n"},
      {"empty name is the table", "", R"([{"name":"a","id":1}])", "NAME  ID\na     1\n"},
      {"big integers keep their digits in json", "json", R"({"a":12345678901234567890,"b":9007199254740993})",
       "{\n  \"a\": 12345678901234567890,\n  \"b\": 9007199254740993\n}\n"},
      {"big integers keep their digits in yaml", "yaml", R"({"a":12345678901234567890,"b":9007199254740993})",
       "a: 12345678901234567890\nb: 9007199254740993\n"},
      {"big integers keep their digits in a table", "table", R"({"a":12345678901234567890,"b":9007199254740993})",
       "A                     B\n12345678901234567890  9007199254740993\n"},
      {"integers past 64 bits in json", "json", R"([123456789012345678901234567890,-18446744073709551616])",
       "[\n  123456789012345678901234567890,\n  -18446744073709551616\n]\n"},
      {"integers past 64 bits in yaml", "yaml", R"({"id":123456789012345678901234567890})",
       "id: 123456789012345678901234567890\n"},
      {"integers past 64 bits in a table", "table", R"([{"id":18446744073709551616,"name":"a"}])",
       "NAME  ID\na     18446744073709551616\n"},
      {"string cut inside an emoji in json", "json", R"({"t":"cut \ud83d"})", "{\n  \"t\": \"cut \xEF\xBF\xBD\"\n}\n"},
      {"string cut inside an emoji in yaml", "yaml", R"({"t":"cut \ud83d"})", "t: cut \xEF\xBF\xBD\n"},
      {"string cut inside an emoji in a table", "table", R"([{"name":"cut \ud83d"}])", "NAME\ncut \xEF\xBF\xBD\n"},
      {"json nested too deep", "json", deep, "",
       "cannot format the response as json: it nests deeper than 10000 levels (use -o raw)"},
      {"yaml nested too deep", "yaml", deep, "",
       "cannot format the response as yaml: it nests deeper than 10000 levels (use -o raw)"},
      {"table nested too deep", "table", deep, "",
       "cannot format the response as table: it nests deeper than 10000 levels (use -o raw)"},
      {"deep text that is not json", "json", deep + "x", deep + "x"},
      {"deep json shown raw", "raw", deep, deep},
  };
  for (const Case& c : cases) {
    const Rendered got = render(c.body, c.format);
    EXPECT_EQ(got.error, c.error) << c.name;
    EXPECT_EQ(got.out, c.want) << c.name;
  }
}

TEST(FormatOutput, HintsReachTheTable) {
  operation::OutputHints hints;
  hints.list_path = "data.rows";
  hints.default_columns = {"zone", "id"};
  EXPECT_EQ(render(R"({"data":{"rows":[{"id":1,"name":"a","zone":"eu"}]}})", "table", hints).out,
            "ZONE  ID\neu    1\n");
  // Only the table looks at the hints.
  EXPECT_EQ(render(R"({"data":{"rows":[]}})", "json", hints).out, "{\n  \"data\": {\n    \"rows\": []\n  }\n}\n");
}

TEST(WriteOutput, SinkErrorsAreReturned) {
  std::ofstream full("/dev/full");
  ASSERT_TRUE(full.is_open());
  auto st = FormatOutput("{\"a\":1}", "json", full, {});
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().Message(), "write output: no space left on device");

  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  auto raw = FormatOutput("x", "raw", broken, {});
  ASSERT_FALSE(raw.has_value());
  EXPECT_EQ(raw.error().Message(), "write output: stream error");
}

}  // namespace
}  // namespace quarn::output
