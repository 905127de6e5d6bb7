#include "output/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "output/table_aligner.h"

namespace quarn::output {
namespace {

using nlohmann::json;

std::string table(std::string_view body, const operation::OutputHints& hints = {}) {
  std::ostringstream sink;
  auto st = renderTable(body, sink, hints);
  return st ? sink.str() : "error: " + st.error().Message();
}

operation::OutputHints listPath(std::string path) {
  operation::OutputHints h;
  h.list_path = std::move(path);
  return h;
}

operation::OutputHints defaultColumns(std::vector<std::string> columns) {
  operation::OutputHints h;
  h.default_columns = std::move(columns);
  return h;
}

TEST(TabAligner, Layout) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::string want;
  };
  const Case cases[] = {
      {"columns padded to the widest cell plus two", {"a\tbbb\tc\n", "dddd\te\tf\n"}, "a     bbb  c\ndddd  e    f\n"},
      {"last cell gets no fill", {"x\tlong last\n", "yy\ts\n"}, "x   long last\nyy  s\n"},
      {"widths count code points", {"Zürich\t1\n", "東京\t2\n", "ab\t3\n"}, "Zürich  1\n東京      2\nab      3\n"},
      {"invalid bytes count one each", {"\xff\xfe\tx\n", "abc\ty\n"}, "\xff\xfe   x\nabc  y\n"},
      {"empty cells are padded", {"\tb\n", "aa\t\n"}, "    b\naa  \n"},
      {"a cell split over writes", {"ab", "c\td", "\nx\ty\n"}, "abc  d\nx    y\n"},
      {"a line with more cells starts a nested block", {"a\tb\n", "c\td\te\n"}, "a  b\nc  d  e\n"},
      {"a one-cell line ends the blocks", {"aaaa\tb\n", "c\n", "d\te\n"}, "aaaa  b\nc\nd  e\n"},
      {"form feed ends the blocks", {"aaaa\tb\f", "d\te\n"}, "aaaa  b\nd  e\n"},
      {"vertical tab ends a cell", {"a\vb\n", "ccc\td\n"}, "a    b\nccc  d\n"},
      {"unterminated last line", {"a\tb\n", "cc\td"}, "a   b\ncc  d"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    TabAligner aligner(0, 2, ' ');
    for (const std::string& w : c.writes) aligner.Write(w);
    EXPECT_EQ(aligner.Flush(), c.want) << c.name;
  }
}

TEST(TabAligner, FlushInPiecesGivesTheSameText) {
  auto fill = [](TabAligner& aligner) {
    for (int i = 0; i < 20000; ++i) aligner.Write("row " + std::to_string(i) + "\t" + std::string(i % 7, 'x') + "\tend\n");
  };
  TabAligner whole(0, 2, ' ');
  fill(whole);
  const std::string want = whole.Flush();
  TabAligner pieces(0, 2, ' ');
  fill(pieces);
  std::string got;
  std::size_t count = 0;
  pieces.Flush([&](std::string_view piece) {
    got += piece;
    ++count;
  });
  EXPECT_TRUE(got == want);
  EXPECT_GT(count, want.size() >> 16);
}

// Two passes over cells without tab stops or line breaks lay them out as the aligner does.
TEST(FixedColumns, SameLayoutAsTheAligner) {
  const std::string_view pieces[] = {"", "a", "bb", "Zürich", "東京", "\xff", " ", "long cell text"};
  std::mt19937 rng(5);
  for (int round = 0; round < 500; ++round) {
    const std::size_t columns = 1 + rng() % 4;
    std::vector<std::string> cells(columns * (1 + rng() % 6));
    for (std::string& cell : cells) {
      for (std::size_t n = rng() % 3; n > 0; --n) cell += pieces[rng() % std::size(pieces)];
    }
    TabAligner aligner(0, 2, ' ');
    FixedColumns fixed(columns, 2, ' ');
    for (std::size_t i = 0; i < cells.size(); ++i) {
      aligner.Write(cells[i]);
      aligner.Write(i % columns + 1 < columns ? "\t" : "\n");
      ASSERT_TRUE(fixed.Measure(i % columns, cells[i]));
    }
    std::string got;
    for (std::size_t i = 0; i < cells.size(); ++i) fixed.Write(i % columns, cells[i], got);
    ASSERT_EQ(got, aligner.Flush()) << round;
  }
  FixedColumns fixed(2, 2, ' ');
  for (const std::string_view cell : {"a\tb", "a\nb", "a\vb", "a\fb"}) EXPECT_FALSE(fixed.Measure(0, cell)) << cell;
}

TEST(TabAligner, MinimumWidthAndPadChar) {
  TabAligner aligner(6, 1, '.');
  aligner.Write("a\tb\nabcdefg\tc\n");
  EXPECT_EQ(aligner.Flush(), "a.......b\nabcdefg.c\n");
}

TEST(RenderTable, RowsColumnsAndFallbacks) {
  struct Case {
    const char* name;
    const char* body;
    operation::OutputHints hints;
    std::string want;
  };
  const Case cases[] = {
      {"items array, non-objects skipped",
       R"({"items":[{"name":"a","id":1},{"name":"bb","id":22},"skip"]})",
       {},
       "NAME  ID\na     1\nbb    22\n"},
      {"lone object is one row of its scalars",
       R"({"name":"x","zone":"z","n":null,"tags":[1]})",
       {},
       "NAME  ZONE\nx     z\n"},
      {"items that is not an array: the object is the row",
       R"({"items":"x","name":"n"})",
       {},
       "NAME  ITEMS\nn     x\n"},
      {"array of strings falls back to json", R"(["a","b"])", {}, "[\n  \"a\",\n  \"b\"\n]\n"},
      {"scalar document falls back to json", "42", {}, "42\n"},
      {"list path to an object falls back to json", R"({"data":{"name":"x"}})", listPath("data"),
       "{\n  \"data\": {\n    \"name\": \"x\"\n  }\n}\n"},
      {"missing list path falls back to json", R"({"items":[{"id":1}]})", listPath("data"),
       "{\n  \"items\": [\n    {\n      \"id\": 1\n    }\n  ]\n}\n"},
      {"list path with an index", R"({"data":[{"rows":[{"id":1}]}]})", listPath("data[0].rows"), "ID\n1\n"},
      {"top-level array ignores the list path", R"([{"id":7}])", listPath("data"), "ID\n7\n"},
      {"rows without scalars fall back to json",
       R"([{"a":null,"b":[1]}])",
       {},
       "[\n  {\n    \"a\": null,\n    \"b\": [\n      1\n    ]\n  }\n]\n"},
      {"preferred, then top-level, then nested",
       R"([{"zone":"z","id":1,"name":"n1","b":{"c":true}}])",
       {},
       "NAME  ID  ZONE  C\nn1    1   z     true\n"},
      {"ten plain fields: the first six in byte order",
       R"([{"j":1,"i":1,"h":1,"g":1,"f":1,"e":1,"d":1,"c":1,"b":1,"a":1}])",
       {},
       "A  B  C  D  E  F\n1  1  1  1  1  1\n"},
      {"six preferred fields stop the choice",
       R"([{"a":1,"uuid":"u","uid":"i","id":"d","type":"t","kind":"k","name":"n","zz":{"b":1}}])",
       {},
       "NAME  KIND  TYPE  ID  UID  UUID\nn     k     t     d   i    u\n"},
      {"fields of any row count", R"([{"name":"a"},{"id":2}])", {}, "NAME  ID\na     \n      2\n"},
      {"null everywhere is no column; null somewhere is an empty cell",
       R"([{"name":"a","gone":null,"z":null},{"name":"b","z":"zz","gone":null}])",
       {},
       "NAME  Z\na     \nb     zz\n"},
      {"default columns in their order, any number", R"([{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"name":"n"}])",
       defaultColumns({"g", "f", "e", "d", "c", "b", "a"}), "G  F  E  D  C  B  A\n7  6  5  4  3  2  1\n"},
      {"default columns that are missing are dropped", R"([{"id":1,"name":"n"}])", defaultColumns({"missing", "id"}),
       "ID\n1\n"},
      {"default columns naming nothing fall back", R"([{"id":1,"name":"n"}])", defaultColumns({"x", "y.z"}),
       "NAME  ID\nn     1\n"},
      {"a default column four levels deep", R"([{"a":{"b":{"c":{"d":"deep"}}},"x":1}])", defaultColumns({"a.b.c.d"}),
       "D\ndeep\n"},
      {"a default column five levels deep is never found", R"([{"a":{"b":{"c":{"d":{"e":1}}}},"x":1}])",
       defaultColumns({"a.b.c.d.e"}), "X\n1\n"},
      {"automatic choice looks two levels deep", R"([{"a":{"b":{"c":{"d":"deep"}}},"x":1}])", {}, "X\n1\n"},
      {"default column naming an object is not a column", R"([{"meta":{"n":1},"id":2}])", defaultColumns({"meta"}),
       "ID  N\n2   1\n"},
      {"rows of different shapes: object cells",
       R"([{"name":"a","v":1},{"name":"b","v":{"k":[1,null]}}])",
       {},
       "NAME  V\na     1\nb     map[k:[1 <nil>]]\n"},
      {"numbers in cells",
       R"([{"name":"a","v":42.0},{"name":"b","v":0.5},{"name":"c","v":1234567.5}])",
       {},
       "NAME  V\na     42\nb     0.5\nc     1.2345675e+06\n"},
      {"non-ascii cells align by code points",
       R"([{"name":"Zürich","id":1},{"name":"東京","id":2},{"name":"ab","id":3}])",
       {},
       "NAME    ID\nZürich  1\n東京      2\nab      3\n"},
      {"a tab inside a value breaks its line", R"([{"name":"a\tb","id":1}])", {}, "NAME  ID\na     b  1\n"},
      {"not json is written unchanged", "plain\ttext", {}, "plain\ttext"},
      {"of equal keys the last is the list", R"({"items":[{"id":1}],"items":[{"id":2}]})", {}, "ID\n2\n"},
      {"list path through equal keys", R"({"data":{"rows":[{"id":1}]},"data":{"rows":[{"id":3}]}})",
       listPath("data.rows"), "ID\n3\n"},
      {"big integers keep their digits",
       R"([{"id":12345678901234567890},{"id":9007199254740993}])",
       {},
       "ID\n12345678901234567890\n9007199254740993\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(table(c.body, c.hints), c.want) << c.name;
}

// API data reaches the terminal in cells and headers: what would drive it (clear the screen,
// write the clipboard, set the window title, return the cursor, a C1 introducer) is escaped,
// as in error messages; tabs and line feeds still lay the cell out.
TEST(RenderTable, ControlCharactersInCellsAndHeadersAreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {R"([{"name":"a\u001b[2Jb","id":1}])", "NAME       ID\na\\x1b[2Jb  1\n"},
      {R"([{"name":"\u001b]52;c;aGk=\u0007"}])", "NAME\n\\x1b]52;c;aGk=\\a\n"},
      {R"([{"\u001b]0;owned\u0007":"x"}])", "\\x1b]0;OWNED\\a\nx\n"},
      {R"([{"name":"over\rwrite","id":2}])", "NAME         ID\nover\\rwrite  2\n"},
      {R"([{"name":"crlf\r\n","id":3}])", "NAME  ID\ncrlf\\r\n  3\n"},
      {R"([{"k\u009b2J":"v\u009bq\u007f"}])", "K\\u009b2J\nv\\u009bq\\x7f\n"},
      {R"([{"name":"a\tb","id":1}])", "NAME  ID\na     b  1\n"},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(table(body), want) << body;
}

// A response's rows are read from a record of its text; the table is the one its parsed rows
// give.
TEST(RenderTable, TheTableOfAResponseIsTheTableOfItsParsedRows) {
  std::string body = "[";
  for (int i = 0; i < 6000; ++i) {
    if (i > 0) body += ",";
    body += R"({"name":"item )" + std::to_string(i) + R"(","id":)" + std::to_string(i * 7) +
            R"(,"meta":{"zone":"z)" + std::to_string(i % 13) + R"("},"padding":")" + std::string(i % 50, 'p') + "\"}";
  }
  body += "]";
  std::ostringstream want;
  ASSERT_TRUE(renderTableResults({*base::ParseJson(body)}, want).has_value());
  const std::string got = table(body);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 6001);
  EXPECT_TRUE(got == want.str());
}

TEST(Stringify, CellTexts) {
  struct Case {
    const char* json;
    const char* want;
  };
  const Case cases[] = {
      {"null", ""},
      {R"("a \"b\"\n")", "a \"b\"\n"},
      {"true", "true"},
      {"false", "false"},
      {"-5", "-5"},
      {"42.0", "42"},
      {"-0.0", "0"},
      {"0.5", "0.5"},
      {"2.5", "2.5"},
      {"1234567.5", "1.2345675e+06"},
      {"0.00001", "1e-05"},
      {"0.0001", "0.0001"},
      {"1.7e12", "1700000000000"},
      {"-9223372036854775808.0", "-9223372036854775808"},
      {"9223372036854775808.0", "9.223372036854776e+18"},
      {"1e300", "1e+300"},
      {"18446744073709551615", "18446744073709551615"},
      {"9007199254740993", "9007199254740993"},
      {"18446744073709551616", "18446744073709551616"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {R"({"id":123456789012345678901234567890})", "map[id:123456789012345678901234567890]"},
      {"[]", "[]"},
      {"{}", "map[]"},
      {R"({"b":[1,null,"x y"],"a":{"c":true}})", "map[a:map[c:true] b:[1 <nil> x y]]"},
      {R"([0.5, 3.0, [ ], {"k":"v"}])", "[0.5 3 [] map[k:v]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(stringify(*base::ParseJson(c.json)), c.want) << c.json;
}

TEST(LookupPath, MemberNamesOnly) {
  const json row = *base::ParseJson(R"({"a":{"b":{"c":"x"}},"list":[{"n":1}],"s":"t","dotted.key":1})");
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"a.b.c", "x"}, {"a.b", "map[c:x]"}, {"a.x", ""}, {"s.x", ""},        {"list", "[map[n:1]]"},
      {"list.0", ""}, {"list[0]", ""},     {"s", "t"},  {"dotted.key", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lookupPath(row, c.path), c.want) << c.path;
}

TEST(ColumnHeader, LastSegmentUpperCased) {
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"metadata.creationTimestamp", "CREATIONTIMESTAMP"},
      {"id", "ID"},
      {"a.b.", ""},
      {"spec.café", "CAFÉ"},
      {"naïve.zoë_2", "ZOË_2"},
  };
  for (const Case& c : cases) EXPECT_EQ(columnHeader(c.path), c.want) << c.path;
}

TEST(CollectPaths, DepthLimit) {
  const json doc = *base::ParseJson(R"({"a":{"b":{"c":{"d":1}},"e":"x"},"f":null,"g":[1],"h":false,"i":{}})");
  struct Case {
    int limit;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {1, {"h"}},
      {2, {"a.e", "h"}},
      {4, {"a.b.c.d", "a.e", "h"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> paths;
    collectPaths(doc, "", c.limit, paths);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.end()), c.want) << c.limit;
  }
  std::set<std::string> prefixed;
  collectPaths(doc, "row", 3, prefixed);
  EXPECT_EQ(std::vector<std::string>(prefixed.begin(), prefixed.end()), (std::vector<std::string>{"row.a.e", "row.h"}));
}

}  // namespace
}  // namespace quarn::output
