#include "output/jq_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/jq_prelude.h"

namespace quarn::output {
namespace {

const char* const kRefused = "jq: modules are not supported: a program cannot import, include or declare one";

TEST(JqSource, RefusesModules) {
  const char* const refused[] = {
      R"(import "x" as x; .)",
      R"(include "x"; .)",
      R"(import "data" as $d; .)",
      "  \n\t import \"x\" as x; .",
      "# a comment\nimport \"x\" as x; .",
      "# one\n# two\r\ninclude \"x\"; .",
      R"(module {name: "m"}; .)",
  };
  for (const char* program : refused) {
    auto source = JqSource(program);
    ASSERT_FALSE(source.has_value()) << program;
    EXPECT_EQ(source.error().Message(), kRefused) << program;
  }
}

TEST(JqSource, PutsThePreludeFirst) {
  const char* const accepted[] = {".import", "{import: 1} | .import", R"("include")", "importer", "# import\n.", ""};
  for (const char* program : accepted) {
    auto source = JqSource(program);
    ASSERT_TRUE(source.has_value()) << program;
    EXPECT_EQ(*source, std::string(JqPrelude()) + program);
  }
}

TEST(JqCompileMessage, ReadsAsTheProgramWasWritten) {
  const std::string prelude(JqPrelude());
  const std::vector<std::string> messages = {
      "jq: error: nosuch/0 is not defined at <top-level>, line 1:\n" + prelude + "nosuch | .   ",
      "jq: error: other/0 is not defined at <top-level>, line 2:\n  other",
      "jq: 2 compile errors",
  };
  EXPECT_EQ(JqCompileMessage(messages),
            "nosuch/0 is not defined at <top-level>, line 1:\nnosuch | .\n"
            "other/0 is not defined at <top-level>, line 2:\n  other");
  EXPECT_EQ(JqCompileMessage({"jq: 1 compile error"}), "the program does not compile");
}

}  // namespace
}  // namespace quarn::output
