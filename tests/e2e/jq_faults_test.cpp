// --jq programs that reach the faults of libjq, run as a process: each ends with a result or
// an error and the exit code jq documents, never a crash or an endless run.
#include <gtest/gtest.h>

#include <initializer_list>

#include "support/logged_in_platform.h"

namespace quarn::testing {
namespace {

// A program, and what the run of it must give.
struct JqCase {
  const char* program;
  int code;
  const char* out;
  const char* err;
};

class JqFaults : public LoggedInPlatform {
 protected:
  void SetUp() override {
    auto json = &LoggedInPlatform::Json;
    server_.Routes().Get("/api/v1/alerts", [json](const httplib::Request&, httplib::Response& res) {
      json(res, 200, R"({"status":"success","data":[{"fingerprint":"f1"}]})");
    });
    StartLoggedIn();
  }

  ProcessResult jq(const std::string& program, const std::string& format = "raw", std::vector<std::string> env = {}) {
    std::vector<std::string> args = {TelvioBinary(), "alerts", "get-alerts", "--jq", program, "-o", format};
    env.insert(env.end(), {"TELVIO_CONFIG_DIR=" + dir_.Path(), "TELVIO_HOST=" + host_});
    return RunProcess(args, "", env);
  }

  void expectEach(std::initializer_list<JqCase> cases) {
    for (const auto& c : cases) {
      auto r = jq(c.program);
      EXPECT_EQ(r.exit_code, c.code) << c.program;
      EXPECT_EQ(r.out, c.out) << c.program;
      EXPECT_EQ(r.err, c.err) << c.program;
    }
  }
};

// Without the callbacks the library expects, these ended in a segmentation fault.
TEST_F(JqFaults, InputsAndDebugHaveWhatTheLibraryNeeds) {
  expectEach({
      {"[inputs]", 0, "[]\n", ""},
      {"reduce inputs as $x (0; .+1)", 0, "0\n", ""},
      {"input", 1, "", "Error: jq: no more inputs: each JSON value of the response is the program's input in turn\n"},
      {".data[0] | debug | .fingerprint", 0, "f1\n", "jq debug: {\"fingerprint\":\"f1\"}\n"},
  });
}

// The library aborted on an import without a search path; nothing is sent.
TEST_F(JqFaults, ModulesAreRefusedBeforeTheRequest) {
  for (const char* program : {R"(import "x" as x; .)", R"(include "x"; .)"}) {
    auto r = jq(program);
    EXPECT_EQ(r.exit_code, 1) << program;
    EXPECT_EQ(r.out, "") << program;
    EXPECT_EQ(r.err, "Error: jq: modules are not supported: a program cannot import, include or declare one\n");
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

// The library sources $HOME/.jq into every program, and aborted when that file imports.
TEST_F(JqFaults, TheHomeLibraryFileIsNotRead) {
  TempDir home;
  WriteFile(home.Join(".jq"), "import \"elsewhere\" as e; def from_home: 1;");
  auto plain = jq(".data[0].fingerprint", "raw", {"HOME=" + home.Path()});
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "f1\n");
  auto defined = jq("from_home", "raw", {"HOME=" + home.Path()});
  EXPECT_EQ(defined.exit_code, 1);
  EXPECT_EQ(defined.err, "Error: jq: from_home/0 is not defined at <top-level>, line 1:\nfrom_home\n");
}

// These never ended, grew until killed, aborted, or lost their error.
TEST_F(JqFaults, FaultyBuiltinsEndWithAResultOrAnError) {
  expectEach({
      {R"("abc" | gsub(""; "x"))", 0, "xaxbxcx\n", ""},
      {R"("aéb" | [match(""; "g") | .offset])", 0, "[0,1,2,3]\n", ""},
      {R"("x" | indices(""))", 0, "[]\n", ""},
      {R"(1e300 | strftime("%Y"))", 1, "",
       "Error: jq: 1e+300 seconds since 1970 is out of range for a time (at most 1e16 either way)\n"},
      {"error(null)", 1, "", "Error: jq: error(null): null is not an error message\n"},
  });
}

// halt_error: its input on standard error, a string as it is, and its code as the exit code.
TEST_F(JqFaults, HaltErrorExitsWithItsCode) {
  expectEach({
      {R"("ok\n" | halt_error(0))", 0, "", "ok\n"},
      {R"(.data[0].fingerprint, ("stop" | halt_error(3)))", 3, "f1\n", "stop"},
      {R"({"a": 1} | halt_error)", 5, "", "{\"a\":1}\n"},
      {".data[0].fingerprint, halt, 2", 0, "f1\n", ""},
  });
}

}  // namespace
}  // namespace quarn::testing
