#include "output/jq_filter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "jq_run.h"

namespace quarn::output {
namespace {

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
      // The library has no input of its own to read: each value of the body is one.
      {"inputs finds none", "[inputs]", "1 2", {"[]", "[]"}},
      {"nor does a reduction over them", "reduce inputs as $x (0; . + 1)", "1", {"0"}},
      {"input fails where the program catches it", "try input catch \"none\"", "1", {"\"none\""}},
      {"debug passes its input on", "debug | . + 1", "1", {"2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RunJq(c.program, c.body).results, c.want) << c.name;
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
      {"an error on a later line", ".a |\n  nosuch", "{}",
       "compile: jq: nosuch/0 is not defined at <top-level>, line 2:\n  nosuch"},
      {"an error after a blank line", "\nnosuch", "{}",
       "compile: jq: nosuch/0 is not defined at <top-level>, line 2:\nnosuch"},
      {"a module imported", "import \"x\" as x; .", "{}",
       "compile: jq: modules are not supported: a program cannot import, include or declare one"},
      {"a runtime error", ".a.b", R"({"a":5})", "run: jq: Cannot index number with string \"b\""},
      {"the first runtime error ends the run", ".[] | error", R"(["x","y"])", "run: jq: x"},
      {"an error that is not a string", "error({a: 1})", "null", "run: jq: {\"a\":1}"},
      {"input, with none left", "input", "1",
       "run: jq: no more inputs: each JSON value of the response is the "
       "program's input in turn"},
      {"a body that is not JSON", ".", "a,b\n1,2\n",
       "run: jq: cannot read the response: Invalid numeric literal at line 1, column 2"},
      {"trailing text", ".", "{} x",
       "run: jq: cannot read the response: Invalid numeric literal at EOF at line 1, column 4"},
      {"deeper than the library reads", ".", std::string(300, '[') + std::string(300, ']'),
       "run: jq: cannot read the response: Exceeds depth limit for parsing at line 1, column 257"},
      {"a result deeper than the writers go", "reduce range(10001) as $i (0; [.])", "null",
       "run: jq: a result nests deeper than 10000 levels"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunJq(c.program, c.body).results, Texts{c.want}) << c.name;
}

// halt_error ends the run with its code; its input is the text for standard error.
TEST(JqProgram, HaltError) {
  struct Case {
    const char* program;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {R"("ok\n" | halt_error(0))", 0, "ok\n"},
      {R"("no newline added" | halt_error(1))", 1, "no newline added"},
      {R"({"a": 1} | halt_error(3))", 3, "{\"a\":1}\n"},
      {"null | halt_error(2)", 2, "null\n"},
      {R"("five by default" | halt_error)", 5, "five by default"},
      {"halt", 0, ""},
  };
  for (const Case& c : cases) {
    const JqRun run = RunJq(c.program, "1");
    EXPECT_EQ(run.results, Texts{}) << c.program;
    EXPECT_EQ(run.exit.code, c.code) << c.program;
    EXPECT_EQ(run.exit.message, c.message) << c.program;
  }
}

TEST(JqProgram, DebugWritesToTheStreamItIsGiven) {
  const JqRun run = RunJq(R"(debug | .b, ({x: "\u001b]0;t\u0007\u009b"} | debug | empty), ("s" | debug | empty))",
                          R"({"b":1})");
  EXPECT_EQ(run.results, Texts{"1"});
  EXPECT_EQ(run.debug,
            "jq debug: {\"b\":1}\njq debug: {\"x\":\"\\u001b]0;t\\u0007\\u009b\"}\njq debug: \"s\"\n");
}

// Results reach the caller as they come: an endless program stops at the first one refused.
TEST(JqProgram, AResultRefusedEndsTheRun) {
  auto program = JqProgram::Compile("range(1e9), repeat(1)");
  ASSERT_TRUE(program);
  std::ostringstream debug;
  int taken = 0;
  auto run = program->Run("null", debug, [&](nlohmann::json) -> base::Status {
    if (++taken == 3) return base::Fail("write output: broken pipe");
    return {};
  });
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().Message(), "write output: broken pipe");
  EXPECT_EQ(taken, 3);
}

TEST(JqProgram, ResultsAsDeepAsTheWritersGo) {
  const Texts got = RunJq("reduce range(9999) as $i (0; [.])", "null").results;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::string(9999, '[') + "0" + std::string(9999, ']'));
}

TEST(JqProgram, RunsAgainAfterAnError) {
  auto program = JqProgram::Compile(".a + 1");
  ASSERT_TRUE(program);
  std::ostringstream debug;
  const auto ignore = [](nlohmann::json) -> base::Status { return {}; };
  EXPECT_FALSE(program->Run(R"({"a":"x"})", debug, ignore));
  std::string last;
  auto again = program->Run(R"({"a":1})", debug, [&](nlohmann::json r) -> base::Status {
    last = base::WriteJsonCompact(r);
    return {};
  });
  ASSERT_TRUE(again);
  EXPECT_EQ(last, "2");
}

}  // namespace
}  // namespace quarn::output
