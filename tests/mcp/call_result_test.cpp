#include "mcp/call_result.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"

namespace quarn::mcp {
namespace {

TEST(OutcomeResult, OutputEnvelopeOrExitStatus) {
  struct Case {
    const char* name;
    RunOutcome outcome;
    const char* result;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"JSON output made compact",
       {0, "{\n  \"a\": [\n    1\n  ]\n}\n", ""},
       R"({"content":[{"text":"{\"a\":[1]}","type":"text"}]})",
       ""},
      {"other output as it is, warnings logged",
       {0, "a,b\n1,2\n", "Flag --x has been deprecated"},
       R"({"content":[{"text":"a,b\n1,2\n","type":"text"}]})",
       "Flag --x has been deprecated\n"},
      {"the envelope after retry lines",
       {3, "",
        "retry 1/3 after 1s\n{\n  \"error\": {\n    \"code\": \"api_error\",\n    \"message\": \"HTTP 404\"\n  }\n}\n"},
       R"({"content":[{"text":"{\"error\":{\"code\":\"api_error\",\"message\":\"HTTP 404\"}}","type":"text"}],"isError":true})",
       "retry 1/3 after 1s\n"},
      {"no envelope",
       {2, "", "something\n"},
       R"({"content":[{"text":"{\"error\":{\"code\":\"general\",\"message\":\"the command ended with exit status 2\"}}","type":"text"}],"isError":true})",
       "something\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream log;
    EXPECT_EQ(base::WriteJsonCompact(OutcomeResult(c.outcome, log)), c.result) << c.name;
    EXPECT_EQ(log.str(), c.log) << c.name;
  }
}

TEST(RefusalResult, IsTheProgramsEnvelope) {
  EXPECT_EQ(
      base::WriteJsonCompact(RefusalResult("not_allowed", "no")),
      R"({"content":[{"text":"{\"error\":{\"code\":\"not_allowed\",\"message\":\"no\"}}","type":"text"}],"isError":true})");
}

}  // namespace
}  // namespace quarn::mcp
