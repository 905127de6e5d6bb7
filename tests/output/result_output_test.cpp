// The results of a --jq program in each output format (FormatResults, and the writers behind it).
#include "output/result_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "output/output.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// Results given as JSON texts, each read as ParseJson reads a response.
std::vector<json> values(const std::vector<std::string>& texts) {
  std::vector<json> out;
  for (const std::string& t : texts) out.push_back(*base::ParseJson(t));
  return out;
}

TEST(FormatResults, Formats) {
  struct Case {
    const char* name;
    const char* format;
    std::vector<std::string> results;
    std::string want;
    std::string error = "";
  };
  const std::string wide = "123456789012345678901234567890";
  const Case cases[] = {
      {"no results, any name", "xml", {}, ""},
      {"unknown name", "xml", {"1"}, "", "unknown output format: xml (supported: table|json|yaml|raw)"},
      {"json: a document each",
       "json",
       {R"({"b":1,"a":"<"})", "2", "\"x\""},
       "{\n  \"a\": \"\\u003c\",\n  \"b\": 1\n}\n2\n\"x\"\n"},
      {"yaml: documents separated",
       "yaml",
       {R"({"b":1,"a":[1,2]})", "\"true\"", "1000000"},
       "a:\n  - 1\n  - 2\nb: 1\n---\n\"true\"\n---\n1e+06\n"},
      {"yml is yaml", "yml", {"1", "2"}, "1\n---\n2\n"},
      {"yaml: one result, no separator", "yaml", {R"({"a":1})"}, "a: 1\n"},
      {"raw: strings unquoted, the rest compact",
       "raw",
       {"\"a b\"", R"({"b":[1, 2],"a":null})", "true", "1.5"},
       "a b\n{\"a\":null,\"b\":[1,2]}\ntrue\n1.5\n"},
      {"wide integers keep their digits", "raw", {wide, "[" + wide + "]"}, wide + "\n[" + wide + "]\n"},
      {"table: object results are rows",
       "table",
       {R"({"name":"a","id":1})", R"({"name":"bb","id":22})"},
       "NAME  ID\na     1\nbb    22\n"},
      {"table: an array result is the list of rows",
       "",
       {R"([{"name":"a"},{"name":"b","zone":"eu"}])"},
       "NAME  ZONE\na     \nb     eu\n"},
      {"table: an object with items is one row", "table", {R"({"items":[{"a":1}],"total":1})"}, "TOTAL\n1\n"},
      {"table: scalars, a cell a line",
       "table",
       {"\"a\"", "3", "null", "[\"b\",2.5]", "true"},
       "a\n3\n\nb\n2.5\ntrue\n"},
      {"table: nested values in generic form", "table", {R"([[1,"x"],{"k":"v"}])"}, "K\n[1 x]\nv\n"},
      {"table: a scalar among objects fills the first column",
       "table",
       {R"({"name":"a","id":1})", "7"},
       "NAME  ID\na     1\n7     \n"},
      {"table: objects without scalar fields fall back to json",
       "table",
       {R"({"a":[1]})", "[{}]"},
       "{\n  \"a\": [\n    1\n  ]\n}\n[\n  {}\n]\n"},
      {"table: wide integers keep their digits", "table", {R"({"id":)" + wide + "}"}, "ID\n" + wide + "\n"},
      {"table: empty arrays give nothing", "table", {"[]", "[]"}, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream sink;
    auto st = FormatResults(values(c.results), c.format, sink, {});
    EXPECT_EQ(st ? "" : st.error().Message(), c.error) << c.name;
    EXPECT_EQ(sink.str(), c.want) << c.name;
  }
}

// The program chose the fields; the operation's default columns describe other rows.
TEST(FormatResults, TheTableIgnoresDefaultColumns) {
  operation::OutputHints hints;
  hints.list_path = "data";
  hints.default_columns = {"zone", "id"};
  std::ostringstream sink;
  ASSERT_TRUE(FormatResults(values({R"({"id":1,"name":"a","zone":"eu","at":"x"})"}), "table", sink, hints));
  EXPECT_EQ(sink.str(), "NAME  ID  AT  ZONE\na     1   x   eu\n");
}

TEST(FormatResults, ManyResultsInFewWrites) {
  std::vector<json> results(200000, json("line"));
  std::ostringstream sink;
  ASSERT_TRUE(renderRawResults(results, sink));
  EXPECT_EQ(sink.str().size(), results.size() * 5);
}

TEST(FormatResults, SinkErrorsAreReturned) {
  for (const char* format : {"json", "yaml", "raw", "table"}) {
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    auto st = FormatResults(values({R"({"a":1})"}), format, full, {});
    ASSERT_FALSE(st.has_value()) << format;
    EXPECT_EQ(st.error().Message(), "write output: no space left on device") << format;
  }
}

}  // namespace
}  // namespace quarn::output
