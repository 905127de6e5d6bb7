// The MCP server's reader: any lines in, and each answer out is one well-formed JSON-RPC
// response (or a batch of them); never more answers than lines, never a crash. Calls run the
// program in-process against an empty configuration, so they end before any request.
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/json.h"
#include "fuzz_input.h"
#include "generated/mount.h"
#include "mcp/serve.h"
#include "mcp/session.h"
#include "mcp/tools.h"
#include "quarn/run.h"

extern const std::string_view kEmbeddedManifest;

using namespace quarn;

namespace {

// Lines longer than this are answered as too long; small, so that the fuzzer meets it.
constexpr size_t kLineLimit = 4096;

void checkResponse(const nlohmann::json& answer, const std::string& line) {
  fuzz::Check(answer.is_object() && answer.value("jsonrpc", "") == "2.0" && answer.contains("id"),
              "an answer is a JSON-RPC 2.0 response with an id", line);
  fuzz::Check(answer.contains("result") != answer.contains("error"), "an answer holds a result or an error", line);
  if (!answer.contains("error")) return;
  const nlohmann::json& error = answer["error"];
  fuzz::Check(error.is_object() && error.contains("code") && error["code"].is_number_integer() &&
                  error.contains("message") && error["message"].is_string(),
              "an error has an integer code and a message", line);
}

mcp::Session& session() {
  static std::ostringstream log;
  static mcp::Tools tools = [] {
    setenv("TELVIO_CONFIG_DIR", fuzz::ScratchDir().c_str(), 1);
    unsetenv("TELVIO_HOST");
    return mcp::Tools(InProcessRunner(kEmbeddedManifest, generated::MountModules),
                      mcp::ToolsOptions{.program = "telvio"}, log);
  }();
  static mcp::Session session({"telvio", "0.0.0"}, tools);
  log.str("");
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  fuzz::Check(mcp::Serve(in, out, session(), kLineLimit).has_value(), "answers are written");

  const size_t lines = fuzz::Lines(input).size();
  size_t answers = 0;
  for (const std::string& line : fuzz::Lines(out.str())) {
    ++answers;
    auto answer = base::ParseJson(line);
    fuzz::Check(answer.has_value(), "an answer is JSON", line);
    if (answer->is_array()) {
      fuzz::Check(!answer->empty(), "a batch answer is not empty", line);
      for (const nlohmann::json& element : *answer) checkResponse(element, line);
    } else {
      checkResponse(*answer, line);
    }
  }
  fuzz::Check(answers <= lines, "no more answers than lines");
  return 0;
}
