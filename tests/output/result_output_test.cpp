// The results of a --jq program in each output format (NewResultWriter, and the writers behind it).
#include "output/result_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "output/output.h"
#include "output/table_results.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// The text the writer for `format` makes of `results` (JSON texts, each read as ParseJson
// reads a response), or the first error.
std::string write(std::string_view format, const std::vector<std::string>& results) {
  std::ostringstream sink;
  auto writer = NewResultWriter(format, sink);
  if (!writer) return "error: " + writer.error().Message();
  for (const std::string& r : results) {
    if (auto added = (*writer)->Add(*base::ParseJson(r)); !added) return "error: " + added.error().Message();
  }
  auto finished = (*writer)->Finish();
  return finished ? sink.str() : "error: " + finished.error().Message();
}

TEST(NewResultWriter, Formats) {
  struct Case {
    const char* name;
    const char* format;
    std::vector<std::string> results;
    std::string want;
  };
  const std::string wide = "123456789012345678901234567890";
  const Case cases[] = {
      {"no results", "json", {}, ""},
      {"an unknown name, results or not",
       "xml",
       {},
       "error: unknown output format: xml (supported: table|json|yaml|raw)"},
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
  for (const Case& c : cases) EXPECT_EQ(write(c.format, c.results), c.want) << c.name;
}

// A string result is printed bare in the default format: what it holds must not drive the
// terminal. -o raw is the program's own bytes, and JSON and YAML escape in their own syntax.
TEST(NewResultWriter, ControlCharactersOfBareResults) {
  const std::string hostile = R"("\u001b[2J\u001b]52;c;aGk=\u0007\u001b]0;t\u0007\r\u009b1m\ttab\nline")";
  const std::pair<const char*, std::string> cases[] = {
      {"", "\\x1b[2J\\x1b]52;c;aGk=\\a\\x1b]0;t\\a\\r\\u009b1m\ttab\nline\n"},
      {"table", "\\x1b[2J\\x1b]52;c;aGk=\\a\\x1b]0;t\\a\\r\\u009b1m\ttab\nline\n"},
      {"raw", "\x1b[2J\x1b]52;c;aGk=\a\x1b]0;t\a\r\u009b1m\ttab\nline\n"},
  };
  for (const auto& [format, want] : cases) EXPECT_EQ(write(format, {hostile}), want) << format;
  for (const char* format : {"json", "yaml"}) {
    EXPECT_EQ(write(format, {hostile}).find_first_of("\x1b\a\r"), std::string::npos) << format;
  }
}

// The program's reader may go away before an endless program ends: each result reaches the
// sink while the next ones are still to come.
TEST(NewResultWriter, StreamingFormatsWriteBeforeTheLastResult) {
  for (const char* format : {"json", "yaml", "raw"}) {
    std::ostringstream sink;
    auto writer = NewResultWriter(format, sink);
    ASSERT_TRUE(writer) << format;
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE((*writer)->Add(json("result")));
    EXPECT_GT(sink.str().size(), 64u * 1024) << format;
    ASSERT_TRUE((*writer)->Finish());
  }
}

TEST(NewResultWriter, ManyResultsInFewWrites) {
  std::ostringstream sink;
  auto writer = NewResultWriter("raw", sink);
  ASSERT_TRUE(writer);
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE((*writer)->Add(json("line")));
  ASSERT_TRUE((*writer)->Finish());
  EXPECT_EQ(sink.str().size(), 200000u * 5);
}

// A write that fails stops the run at the next result, not at its end.
TEST(NewResultWriter, SinkErrorsAreReturned) {
  for (const char* format : {"json", "yaml", "raw"}) {
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    auto writer = NewResultWriter(format, full);
    ASSERT_TRUE(writer) << format;
    base::Status added;
    for (int i = 0; i < 100000 && added; ++i) added = (*writer)->Add(json(std::string(100, 'x')));
    ASSERT_FALSE(added.has_value()) << format;
    EXPECT_EQ(added.error().Message(), "write output: no space left on device") << format;
  }
  std::ofstream full("/dev/full");
  auto table = NewResultWriter("table", full);
  ASSERT_TRUE(table);
  ASSERT_TRUE((*table)->Add(*base::ParseJson(R"({"a":1})")));
  auto finished = (*table)->Finish();
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error().Message(), "write output: no space left on device");
}

// The table needs every row before its first line; what it holds is bounded.
TEST(NewTableResultWriter, RefusesResultsPastItsBound) {
  std::ostringstream sink;
  auto writer = NewTableResultWriter(sink);
  const json big(std::string(1 << 20, 'x'));
  base::Status added;
  std::size_t adds = 0;
  for (; added && adds < 1000; ++adds) added = writer->Add(big);
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error().Message(),
            "too many results for a table (over 256 MiB held): -o json, -o yaml and -o raw write each result as it "
            "comes");
  EXPECT_EQ(adds, 256u);  // 255 results of 1 MiB and a little fit
  ASSERT_TRUE(writer->Finish());
  EXPECT_EQ(sink.str(), "");
}

}  // namespace
}  // namespace quarn::output
