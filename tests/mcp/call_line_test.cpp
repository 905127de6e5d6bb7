#include "mcp/call_line.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/text.h"
#include "operation_fixture.h"
#include "support/result_assert.h"

namespace quarn::mcp {
namespace {

using nlohmann::json;

CallRequest request(const char* flags, const char* body = R"({"name":"n"})") {
  CallRequest r;
  r.flags = *base::ParseJson(flags);
  if (body != nullptr) r.body = *base::ParseJson(body);
  return r;
}

TEST(BuildCommandLine, EveryValueInItsEqualsForm) {
  CallRequest r = request(
      R"({"id":"--all","dry":false,"limit":5,"ratio":0.1,"tags":["a","-b"],"sizes":[1,2],"order":"desc","note":null})");
  r.all = true;
  r.wait = true;
  r.dry_run = true;
  auto line = BuildCommandLine(testing::ThingOperation(), r, SessionPins{.hostname = "h.example", .debug = true, .insecure = true});
  ASSERT_OK(line);
  EXPECT_EQ(base::Join(line->args, " "),
            "things update-thing --dry=false --id=--all --limit=5 --order=desc --ratio=0.1 --sizes=1 --sizes=2 "
            "--tags=a --tags=-b --all --wait --dry-run -o=json --hostname=h.example --debug --insecure -f=-");
  EXPECT_EQ(line->input, R"({"name":"n"})");
}

TEST(BuildCommandLine, NoBodyNoInput) {
  Operation op = testing::ThingOperation();
  op.body.reset();
  // Without a body, a required variable must come as a flag.
  EXPECT_EQ(BuildCommandLine(op, request(R"({"id":"7"})", nullptr), {}).error().Message(),
            "argument note: required by operation \"things update-thing\"");
  auto line = BuildCommandLine(op, request(R"({"id":"7","note":"n"})", nullptr), {});
  ASSERT_OK(line);
  EXPECT_EQ(base::Join(line->args, " "), "things update-thing --id=7 --note=n -o=json");
  EXPECT_EQ(line->input, "");
}

TEST(BuildCommandLine, RefusesWhatTheOperationDoesNotTake) {
  struct Case {
    const char* flags;
    const char* body;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"id":"7","colour":"red"})", R"({})",
       "argument colour: operation \"things update-thing\" has no such flag; its flags are id, dry, limit, ratio, "
       "tags, sizes, order, note"},
      {R"({"dry":false})", R"({})", "argument id: required by operation \"things update-thing\""},
      {R"({"id":7})", R"({})", "argument id: expected a string, got a number"},
      {R"({"id":"7","dry":"yes"})", R"({})", "argument dry: expected a boolean, got a string"},
      {R"({"id":"7","limit":1.5})", R"({})", "argument limit: expected an integer, got a fraction"},
      {R"({"id":"7","limit":9223372036854775808})", R"({})", "argument limit: the integer is out of range"},
      {R"({"id":"7","ratio":"1"})", R"({})", "argument ratio: expected a number, got a string"},
      {R"({"id":"7","order":"up"})", R"({})", "argument order: \"up\" is not one of asc, desc"},
      {R"({"id":"7","tags":"a"})", R"({})", "argument tags: expected an array, got a string"},
      {R"({"id":"7","tags":["a,b"]})", R"({})",
       "argument tags item 1: a list item cannot hold a comma (the command line splits at commas)"},
      {R"({"id":"7","tags":["a",""]})", R"({})", "argument tags item 2: a list item cannot be empty"},
      {R"({"id":"7","sizes":[1,"2"]})", R"({})", "argument sizes item 2: expected an integer, got a string"},
      {R"({"id":"7"})", nullptr, "argument body: the operation needs a request body"},
      {R"({"id":"7"})", R"([1])", "argument body: expected an object, got an array"},
  };
  for (const Case& c : cases) {
    auto line = BuildCommandLine(testing::ThingOperation(), request(c.flags, c.body), {});
    ASSERT_FALSE(line) << c.flags;
    EXPECT_EQ(line.error().Message(), c.message) << c.flags;
  }
}

TEST(BuildCommandLine, RefusesSteeringTheOperationCannotTake) {
  Operation get;
  get.path = {"things", "get-thing"};
  get.method = "GET";
  get.flags = {{.flag = "dry-run", .location = "query", .type = "bool"}};
  struct Case {
    CallRequest request;
    SessionPins pins;
    const char* message;
  };
  std::vector<Case> cases(4);
  cases[0].request.all = true;
  cases[0].message = "argument all: operation \"things get-thing\" does not page";
  cases[1].request.wait = true;
  cases[1].message =
      "argument wait: operation \"things get-thing\" is a GET; only POST, PUT, PATCH and DELETE can be waited for";
  cases[2].request.dry_run = true;
  cases[2].message =
      "argument dry_run: operation \"things get-thing\" has a parameter --dry-run of its own, so the server cannot "
      "pass its --dry-run";
  cases[3].request.body = json::object();
  cases[3].message = "argument body: operation \"things get-thing\" takes no request body";
  for (const Case& c : cases) {
    auto line = BuildCommandLine(get, c.request, c.pins);
    ASSERT_FALSE(line) << c.message;
    EXPECT_EQ(line.error().Message(), c.message);
  }
}

}  // namespace
}  // namespace quarn::mcp
