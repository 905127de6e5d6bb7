#include "output/jq_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"

namespace quarn::output {
namespace {

// The results as compact JSON texts, or the error's message.
std::vector<std::string> run(const std::string& program, std::string_view body) {
  auto compiled = JqProgram::Compile(program);
  if (!compiled) return {"compile: " + compiled.error().Message()};
  auto results = compiled->Run(body);
  if (!results) return {"run: " + results.error().Message()};
  std::vector<std::string> texts;
  for (const nlohmann::json& r : *results) texts.push_back(base::WriteJsonCompact(r));
  return texts;
}

using Texts = std::vector<std::string>;

TEST(JqProgram, Results) {
  struct Case {
    const char* name;
    std::string program;
    std::string body;
    Texts want;
  };
  const std::string wide = "123456789012345678901234567890";
  const Case cases[] = {
      {"a member", ".data | length", R"({"data":[1,2,3]})", {"3"}},
      {"a stream of results", ".data[].name", R"({"data":[{"name":"a"},{"name":"b"}]})", {"\"a\"", "\"b\""}},
      {"objects keep every member, keys sorted",
       ".[0]",
       R"([{"b":true,"a":null,"c":[1.5,"x"]}])",
       {R"({"a":null,"b":true,"c":[1.5,"x"]})"}},
      {"no results", ".[] | select(. > 5)", "[1,2]", {}},
      {"an empty body has no values", ".", "", {}},
      {"each value of a stream of documents", ".x", "{\"x\":1}\n{\"x\":2}\n", {"1", "2"}},
      {"halt ends the run quietly", "., halt", "1", {"1"}},
      {"integers up to 2^53 are plain", ". + 1", "9007199254740991", {"9007199254740992"}},
      {"a wide literal carried unchanged", ".[].id", R"([{"id":)" + wide + "}]", {wide}},
      {"and inside a new object",
       ".[] | {x: .id, n: .total}",
       R"([{"id":)" + wide + R"(,"total":-18446744073709551616}])",
       {R"({"n":-18446744073709551616,"x":)" + wide + "}"}},
      {"and past 2^53 by one", ".id", R"({"id":9007199254740993})", {"9007199254740993"}},
      {"a computed number is not a literal", ".id * 2", R"({"id":9007199254740993})", {"18014398509481984"}},
      {"two literals behind one double", ".[0]", "[9007199254740993,9007199254740992]", {"9007199254740992"}},
      {"half a surrogate pair reads U+FFFD", ".name", R"({"name":"cut \ud83d"})", {"\"cut \xEF\xBF\xBD\""}},
      {"html characters escaped as our writer does", ".", R"("<a>&")", {R"("\u003ca\u003e\u0026")"}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.program, c.body), c.want) << c.name;
}

TEST(JqProgram, Failures) {
  struct Case {
    const char* name;
    std::string program;
    std::string body;
    std::string want;
  };
  const Case cases[] = {
      {"a syntax error", ".data |||", "{}",
       "compile: jq: syntax error, unexpected '|' (Unix shell quoting issues?) at <top-level>, line 1:\n.data |||"},
      {"an unknown function", "nosuch(1)", "{}",
       "compile: jq: nosuch/1 is not defined at <top-level>, line 1:\nnosuch(1)"},
      {"two errors, one a line", "a(1) | b(2)", "{}",
       "compile: jq: a/1 is not defined at <top-level>, line 1:\na(1) | b(2)\n"
       "b/1 is not defined at <top-level>, line 1:\na(1) | b(2)"},
      {"a runtime error", ".a.b", R"({"a":5})", "run: jq: Cannot index number with string \"b\""},
      {"the first runtime error ends the run", ".[] | error", R"(["x","y"])", "run: jq: x"},
      {"an error that is not a string", "error({a: 1})", "null", "run: jq: {\"a\":1}"},
      {"halt_error", "\"stop\\n\" | halt_error", "1", "run: jq: stop"},
      {"a body that is not JSON", ".", "a,b\n1,2\n",
       "run: jq: cannot read the response: Invalid numeric literal at line 1, column 2"},
      {"trailing text", ".", "{} x", "run: jq: cannot read the response: Invalid numeric literal at EOF at line 1, column 4"},
      {"deeper than the library reads", ".", std::string(300, '[') + std::string(300, ']'),
       "run: jq: cannot read the response: Exceeds depth limit for parsing at line 1, column 257"},
      {"a result deeper than the writers go", "reduce range(10001) as $i (0; [.])", "null",
       "run: jq: a result nests deeper than 10000 levels"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.program, c.body), Texts{c.want}) << c.name;
}

TEST(JqProgram, ResultsAsDeepAsTheWritersGo) {
  const Texts got = run("reduce range(9999) as $i (0; [.])", "null");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::string(9999, '[') + "0" + std::string(9999, ']'));
}

TEST(JqProgram, RunsAgainAfterAnError) {
  auto program = JqProgram::Compile(".a + 1");
  ASSERT_TRUE(program);
  EXPECT_FALSE(program->Run(R"({"a":"x"})"));
  auto again = program->Run(R"({"a":1})");
  ASSERT_TRUE(again);
  EXPECT_EQ(base::WriteJsonCompact(again->at(0)), "2");
}

}  // namespace
}  // namespace quarn::output
